/*
 * Separates the workflow from its windows: each Show or Run function calls whatever std::function
 * its slot holds at that moment, and the Scoped guards fill the slots. Slots start empty. An alert
 * without a presenter is only logged, since nothing depends on an answer, while a dialog without a
 * factory throws ScpcError.
 */
#include "workflow/Dialogs.h"

#include "controller/ScpcError.h"

#include <QDebug>

#include <utility>

namespace scpc {

const QString kDialogNotAvailable = QStringLiteral("A janela \"%1\" ainda não está disponível neste módulo.");

namespace {

// Handed out by reference so that a guard can replace the content. Being a local static, the slot
// is built on first use, so it exists even for a guard created during static initialization.
AlertPresenter& CurrentPresenter() {
    static AlertPresenter presenter;
    return presenter;
}

ConfirmationFactory& CurrentConfirmation() {
    static ConfirmationFactory factory;
    return factory;
}

ComplementFactory& CurrentComplement() {
    static ComplementFactory factory;
    return factory;
}

CatalogueFactory& CurrentCatalogue() {
    static CatalogueFactory factory;
    return factory;
}

[[noreturn]] void notAvailable(const QString& window) {
    throw ScpcError(kDialogNotAvailable.arg(window));
}

} // namespace

// Guards on one slot must end in reverse order of creation, or an older one would put back its
// predecessor over a newer presenter.
ScopedAlertPresenter::ScopedAlertPresenter(AlertPresenter presenter)
    : ScopedSeam(CurrentPresenter(), std::move(presenter)) {}

QString AlertKindName(AlertKind kind) {
    switch (kind) {
    case AlertKind::Error:
        return QStringLiteral("error");
    case AlertKind::Success:
        return QStringLiteral("success");
    case AlertKind::Carregando:
        return QStringLiteral("carregando");
    }
    return QString();
}

void ShowAlert(QObject* owner, const QString& message, AlertKind kind) {
    // Copy first: a presenter may install another one while it runs (a nested recorder, say).
    const AlertPresenter presenter = CurrentPresenter();
    if (!presenter) {
        // Only a program that forgot to install the alert window gets here; keep the message visible
        // to whoever runs it rather than dropping it.
        qWarning().noquote() << "ShowAlert without an alert window:" << AlertKindName(kind) << message;
        return;
    }
    presenter(owner, message, kind);
}

// The fallback has its own try because building the log line can throw too, and an exception
// leaving a noexcept function ends the program.
void ShowFailure(QObject* owner, const QString& message) noexcept {
    try {
        ShowAlert(owner, message, AlertKind::Error);
        return;
    } catch (...) {
    }
    try {
        qCritical().noquote() << "ConsultaSCPC:" << message;
    } catch (...) {
    }
}

bool RunDecisionConfirmation(QObject* owner, const QString& wOpcoes) {
    // A local copy, as in ShowAlert, keeps the callable alive if the slot changes while the window
    // is open.
    const ConfirmationFactory factory = CurrentConfirmation();
    if (!factory)
        notAvailable(QStringLiteral("Determinação do Operador"));
    return factory(owner, wOpcoes);
}

bool RunComplementWindow(QObject* owner, const ComplementWindowRequest& request, ComplementData& data) {
    const ComplementFactory factory = CurrentComplement();
    if (!factory)
        notAvailable(QStringLiteral("Dados Complementares"));
    // The window works on a copy: going back must leave the caller's values exactly as they were.
    ComplementData entered = data;
    // If the factory throws, the assignment below is skipped and data stays untouched, just as
    // when it returns false.
    const bool proceed = factory(owner, request, entered);
    if (proceed)
        data = entered;
    return proceed;
}

void RunCatalogueWindow(QObject* owner, const QString& wOpcoes, const QString& BancoLogado, QueryTypeList& MTable) {
    const CatalogueFactory factory = CurrentCatalogue();
    if (!factory)
        notAvailable(QStringLiteral("Definir Consulta SCPC Padrão"));
    // MTable goes in without a working copy, so rows changed before an exception stay changed.
    factory(owner, wOpcoes, BancoLogado, MTable);
}

ScopedConfirmationFactory::ScopedConfirmationFactory(ConfirmationFactory factory)
    : ScopedSeam(CurrentConfirmation(), std::move(factory)) {}

ScopedComplementFactory::ScopedComplementFactory(ComplementFactory factory)
    : ScopedSeam(CurrentComplement(), std::move(factory)) {}

ScopedCatalogueFactory::ScopedCatalogueFactory(CatalogueFactory factory)
    : ScopedSeam(CurrentCatalogue(), std::move(factory)) {}

} // namespace scpc
