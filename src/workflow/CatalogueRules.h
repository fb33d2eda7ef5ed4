#pragma once

#include "model/QueryType.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace scpc {

// What the catalogue window writes and when, kept apart from its controls.

extern const QString kTariffInvalidMessage; // "O valor da tarifa é inválido!!!"

// "F" for "CPF", "J" for anything else.
QString CataloguePersonKind(const QString& wOpcoes);

// The code of the last row, in list order, marked as default; empty when no row is.
QString LastDefaultCode(const QueryTypeList& list);

// The row with this code, searched from the first row; nullptr when none has it.
QueryType* FindQueryType(QueryTypeList& list, const QString& code);

// The catalogue's writes take the code as a number and key the row by that number written with three
// digits, so only a code of exactly three digits reaches its own row ("22" would reach "022", another
// row or none). Anything else gives nothing and must not be written.
std::optional<int> WritableCode(const QString& code);
QString UnwritableCodeMessage(const QString& code);

// --- tariffs ---

// A tariff as the window shows it: "#0.00" with the decimal comma ("1500,00").
QString TariffText(double value);

// A tariff as the operator may have it in the edit: shown as above, or as the amount mask writes it,
// with thousands points ("1.500,00"); a sign is read so that a negative amount can be refused. Raises
// ScpcError with a message naming the text when it is not a number.
double ParseTariff(const QString& text);

struct TariffDecision {
    enum class Kind {
        Unchanged, // all three equal the row's: nothing is written
        Invalid,   // negative or beyond what the column holds: kTariffInvalidMessage, nothing written
        Write,     // write `values` into the database and then into the row
    };
    Kind kind = Kind::Unchanged;
    std::array<double, 3> values{}; // n_tarifa, n_tarifa_adicional, n_tarifa_score, in cents precision
};

// Converts the three edit texts and compares them with the row's stored tariffs (to the cent). Raises
// ScpcError (from ParseTariff) when a text is not a number.
TariffDecision DecideTariffs(const QueryType& row, const std::array<QString, 3>& texts);

// --- the default type ---

struct DefaultWrite {
    QString code;
    QString value; // "S" or "N"
};

QString AlreadyDefaultMessage(const QString& code);

// The writes that make `clicked` the default, in order: "N" for every other row marked "S" from the first
// row on, then "S" for the clicked row. Empty when the clicked row is the default already and its box is
// ticked: the operator is told so and nothing is written.
QList<DefaultWrite> PlanDefaultChange(const QueryTypeList& list, const QString& clicked, const QString& defaultCode,
                                      bool clickedIsTicked);

// Runs the plan against the database one write at a time and marks each row in the list as soon as the
// database took its write, so when a write fails half-way (ScpcError, passed on) the list holds exactly
// what the database holds. Refuses the whole plan up front when one of its codes cannot be written.
void ApplyDefaultChange(QueryTypeList& list, const QList<DefaultWrite>& plan, const QString& personKind,
                        const QString& DatabaseName);

// Writes the decided tariffs to the database, then into the row; on a failure the row keeps what the
// database still holds.
void ApplyTariffs(QueryType& row, const TariffDecision& decision, const QString& personKind,
                  const QString& DatabaseName);

} // namespace scpc
