/*
 * Works out and carries out changes to the consultation catalogue: which row is the default, and
 * the three tariffs of a row. Deciding is separate from writing: PlanDefaultChange and
 * DecideTariffs only read the rows, and ApplyDefaultChange and ApplyTariffs take their results.
 * Both writers check codes through WritableCode first, then write to the database, and touch the
 * row in memory last.
 */
#include "workflow/CatalogueRules.h"

#include "controller/FormatSettings.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Catalogue.h"

#include <QRegularExpression>

#include <cmath>

namespace scpc {

namespace {

// The tariff columns are NUMERIC(15,2): thirteen digits before the comma.
constexpr double kMaxTariff = 9999999999999.99;

// Half a cent rounds up as it reads in the text: 1,005 is 1.00499... as a double and must still give 1,01.
qint64 Cents(double value) {
    // 1.005 * 100 is 100.49999999999999; the added 1e-7 lifts it past 100.5, so llround gives 101.
    // The nudge follows the sign, so -1.005 gives -101.
    return std::llround(value * 100.0 + (value < 0 ? -1e-7 : 1e-7));
}

} // namespace

const QString kTariffInvalidMessage = QStringLiteral("O valor da tarifa é inválido!!!");

QString CataloguePersonKind(const QString& wOpcoes) {
    return wOpcoes == QStringLiteral("CPF") ? QStringLiteral("F") : QStringLiteral("J");
}

QString LastDefaultCode(const QueryTypeList& list) {
    QString code;
    for (const QueryType& row : list.Rows()) {
        if (row.str_padrao)
            code = row.str_codigo_scpc;
    }
    return code;
}

QueryType* FindQueryType(QueryTypeList& list, const QString& code) {
    // The result points into the list itself, so a change made through it changes the list.
    for (qsizetype i = 0; i < list.RecordCount(); ++i) {
        if (list.Row(i).str_codigo_scpc == code)
            return &list.Row(i);
    }
    return nullptr;
}

std::optional<int> WritableCode(const QString& code) {
    static const QRegularExpression threeDigits(QStringLiteral("^[0-9]{3}$"));
    if (!threeDigits.match(code).hasMatch())
        return std::nullopt;
    // toInt reads base 10, so the leading zero of "022" is dropped and gives 22.
    return code.toInt();
}

QString UnwritableCodeMessage(const QString& code) {
    return QStringLiteral("A consulta \"%1\" tem um código que não é de três dígitos e não pode ser alterada.")
        .arg(code);
}

QString TariffText(double value) {
    // QString::number ignores the locale and writes a point: 1500 gives "1500.00", then "1500,00".
    QString text = QString::number(value, 'f', 2);
    text.replace(u'.', FormatSettings::brazil().decimalSeparator);
    return text;
}

double ParseTariff(const QString& text) {
    // Points are taken as thousands separators only where they stand in whole groups of three, as the
    // amount mask writes them; "1.50,00" or "1,500.00" is no amount.
    static const QRegularExpression grouped(QStringLiteral("^\\s*[+-]?\\d{1,3}(\\.\\d{3})+(,\\d*)?\\s*$"));
    QString plain = text;
    // "1.500" matches too and is read as 1500, not as one and a half.
    if (grouped.match(text).hasMatch())
        plain.remove(FormatSettings::brazil().thousandSeparator);
    try {
        return StrToFloat(plain);
    } catch (const ScpcError&) {
        throw ScpcError(
            QStringLiteral("A tarifa \"%1\" não é um número válido. Informe o valor como 1.500,00.").arg(text));
    }
}

TariffDecision DecideTariffs(const QueryType& row, const std::array<QString, 3>& texts) {
    TariffDecision decision;
    // All three texts are parsed before any range check, so a third text that is no number raises
    // even when the first amount is negative.
    for (std::size_t i = 0; i < texts.size(); ++i)
        decision.values[i] = ParseTariff(texts[i]);
    for (double& value : decision.values) {
        // Checked before rounding: -0.001 is refused although it would round to zero.
        if (value < 0 || value > kMaxTariff) {
            decision.kind = TariffDecision::Kind::Invalid;
            return decision;
        }
        // The columns keep cents; the row must hold what the database will.
        value = double(Cents(value)) / 100.0;
    }
    const std::array<double, 3> stored{row.n_tarifa, row.n_tarifa_adicional, row.n_tarifa_score};
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Compared as whole cents: "1,005" typed over a stored 1.01 is 101 on both sides and
        // causes no write.
        if (Cents(stored[i]) != Cents(decision.values[i])) {
            decision.kind = TariffDecision::Kind::Write;
            return decision;
        }
    }
    decision.kind = TariffDecision::Kind::Unchanged;
    return decision;
}

QString AlreadyDefaultMessage(const QString& code) {
    return QStringLiteral("A consulta ") + code + QStringLiteral(", já está marcada como padrão.");
}

QList<DefaultWrite> PlanDefaultChange(const QueryTypeList& list, const QString& clicked, const QString& defaultCode,
                                      bool clickedIsTicked) {
    // A default row whose box is not ticked still gets a plan, which writes its "S" again.
    if (clicked == defaultCode && clickedIsTicked)
        return {};
    QList<DefaultWrite> plan;
    for (const QueryType& row : list.Rows()) {
        if (row.str_codigo_scpc != clicked && row.str_padrao)
            plan.append({row.str_codigo_scpc, QStringLiteral("N")});
    }
    // Last on purpose: with A and B marked and C clicked, the plan is A "N", B "N", C "S", so a
    // failure while clearing leaves C unwritten.
    plan.append({clicked, QStringLiteral("S")});
    return plan;
}

void ApplyDefaultChange(QueryTypeList& list, const QList<DefaultWrite>& plan, const QString& personKind,
                        const QString& DatabaseName) {
    // A loop of its own, so that a bad code late in the plan stops it before the first write.
    for (const DefaultWrite& write : plan) {
        if (!WritableCode(write.code))
            throw ScpcError(UnwritableCodeMessage(write.code));
    }
    for (const DefaultWrite& write : plan) {
        SetDefaultQueryType(*WritableCode(write.code), personKind, write.value, DatabaseName);
        // A code the list does not hold is still written to the database; only the mark in memory
        // is skipped.
        if (QueryType* row = FindQueryType(list, write.code))
            row->str_padrao = write.value == QStringLiteral("S");
    }
}

void ApplyTariffs(QueryType& row, const TariffDecision& decision, const QString& personKind,
                  const QString& DatabaseName) {
    // Invalid also returns silently here, so the caller has to act on the kind itself.
    if (decision.kind != TariffDecision::Kind::Write)
        return;
    const std::optional<int> code = WritableCode(row.str_codigo_scpc);
    if (!code)
        throw ScpcError(UnwritableCodeMessage(row.str_codigo_scpc));
    SetQueryTypeTariffs(*code, personKind, DatabaseName, decision.values[0], decision.values[1], decision.values[2]);
    row.n_tarifa = decision.values[0];
    row.n_tarifa_adicional = decision.values[1];
    row.n_tarifa_score = decision.values[2];
}

} // namespace scpc
