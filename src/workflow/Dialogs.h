#pragma once

#include "controller/ScopedSeam.h"
#include "model/ComplementData.h"
#include "model/QueryType.h"

#include <QString>

#include <functional>

class QObject;

namespace scpc {

// --- alerts ---

// What an alert says by its icon.
enum class AlertKind { Error, Success, Carregando };

// The alert window's name of a kind: "error", "success", "carregando".
QString AlertKindName(AlertKind kind);

// Whatever shows an alert to the operator: the alert window in the program, a recorder in tests.
using AlertPresenter = std::function<void(QObject* owner, const QString& message, AlertKind kind)>;

// Puts a presenter in place while it lives and the previous one back afterwards. The program installs
// the alert window with a guard that lives as long as the program; tests put a recorder over it.
class ScopedAlertPresenter : ScopedSeam<AlertPresenter> {
public:
    explicit ScopedAlertPresenter(AlertPresenter presenter);
};

// The one way to tell the operator something, with the icon of its kind; returns once the operator has
// closed the alert.
void ShowAlert(QObject* owner, const QString& message, AlertKind kind);

// An error alert shown where a failure is already being handled and nothing more may be raised: when
// even the alert cannot be shown (memory still short), the message goes to the error output instead.
void ShowFailure(QObject* owner, const QString& message) noexcept;

// --- the dialog windows, created for one use each ---
// Until a window exists in the program its factory raises ScpcError with kDialogNotAvailable, so a
// step that needs it stops with a clear message instead of going on as if the operator had answered.

extern const QString kDialogNotAvailable;

// The decision confirmation: wOpcoes is "Liberado" or "Bloqueado"; true when the operator confirmed.
using ConfirmationFactory = std::function<bool(QObject* owner, const QString& wOpcoes)>;

// The complement window. The caller puts the values the window starts with into data (only those of
// the groups shown mean anything); true when the operator chose "Prosseguir", and data then holds
// what the window's fields hold. Going back leaves data as it was.
struct ComplementWindowRequest {
    QString wOpcoes;     // the ComplementRequest: which groups to show and their heights
    QString BancoLogado; // the host database, for the bank lookup
    QString ChequeData;  // the cheque data handed over at launch, or empty
};
using ComplementFactory =
    std::function<bool(QObject* owner, const ComplementWindowRequest& request, ComplementData& data)>;

// The catalogue window, shown modally: wOpcoes "CPF" or "CNPJ"; it edits MTable's rows in place and
// writes every change to BancoLogado itself.
using CatalogueFactory = std::function<void(QObject* owner, const QString& wOpcoes, const QString& BancoLogado,
                                            QueryTypeList& MTable)>;

bool RunDecisionConfirmation(QObject* owner, const QString& wOpcoes);
bool RunComplementWindow(QObject* owner, const ComplementWindowRequest& request, ComplementData& data);
void RunCatalogueWindow(QObject* owner, const QString& wOpcoes, const QString& BancoLogado, QueryTypeList& MTable);

// The windows install their factories through these for the life of the program; tests install a
// scripted answer the same way for the length of one test.
class ScopedConfirmationFactory : ScopedSeam<ConfirmationFactory> {
public:
    explicit ScopedConfirmationFactory(ConfirmationFactory factory);
};
class ScopedComplementFactory : ScopedSeam<ComplementFactory> {
public:
    explicit ScopedComplementFactory(ComplementFactory factory);
};
class ScopedCatalogueFactory : ScopedSeam<CatalogueFactory> {
public:
    explicit ScopedCatalogueFactory(CatalogueFactory factory);
};

} // namespace scpc
