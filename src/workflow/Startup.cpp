#include "workflow/Startup.h"

#include "controller/ScpcError.h"
#include "dao/DAO.Records.h"
#include "workflow/InputPage.h"
#include "workflow/StoredResult.h"

namespace scpc {

namespace {

// Gives the person kind of the prefilled document; empty when the document is not prefilled.
QString PrefillDocument(ConsultationRun& run, ConsultationView& view) {
    const DocumentPrefill prefill = PrefillFor(run.Launch().Document);
    if (prefill.PersonKind.isEmpty())
        return QString();
    // Checking the other kind switches it (emptying the field and reloading the types); the text goes in
    // after that. Done directly so that a database failure here ends the start-up.
    const bool cpf = prefill.PersonKind == QStringLiteral("F");
    if (view.DocumentIsCpf() != cpf) {
        view.SetDocumentKind(cpf);
        SwitchDocumentKind(run, view);
    }
    view.SetDocumentText(prefill.Text);
    run.DocumentText = prefill.Text;
    return prefill.PersonKind;
}

} // namespace

void StartRun(ConsultationRun& run, ConsultationView& view, const QStringList& arguments) {
    // The bureau's clients are the window's and outlive a new start: a transport put in place before
    // start-up stays.
    BureauChannels channels = std::move(run.Channels);
    run = ConsultationRun();
    run.Channels = std::move(channels);
    run.DocumentIsCpf = view.DocumentIsCpf();
    LaunchContext& launch = run.m_launch;
    if (!arguments.value(0).isEmpty())
        launch = ReadLaunchArguments(arguments);
    run.CurrentMode = launch.Mode;

    // Only the host starts the module: without a known operator nothing else may run, and with
    // operator -1 the database is not even touched.
    if (launch.OperatorCode == -1 || !FindOperator(launch))
        throw StartupRefused();
    view.ShowPage(WorkflowPage::Input, SlideDirection::Normal);

    view.ShowStoreName(StoreName(launch));
    run.Settings = LoadStartupSettings(run.Launch().DatabaseName);
    LoadQueryTypes(run, view);

    if (run.IsResultMode()) {
        view.SetResultMode();
        launch.Document = ShowStoredConsultation(run, view);
    }
    view.ShowPage(WorkflowPage::Input, SlideDirection::Normal);

    view.SetDocumentText(QString());
    if (!view.DocumentIsCpf()) {
        view.SetDocumentKind(true);
        SwitchDocumentKind(run, view);
    }
    if (const QString kind = PrefillDocument(run, view); !kind.isEmpty())
        launch.PersonKind = kind;
    // The host's row says which kind of document it was started for; every write of the row carries it.
    run.Record.STR_FISICO_JURIDICO = launch.PersonKind;
}

bool PrepareShownWindow(ConsultationRun& run, ConsultationView& view) {
    if (!run.IsChequeMode())
        return false;
    PreselectChequeType(run, view);
    if (view.DocumentText().trimmed().isEmpty()) {
        view.FocusDocument();
        return false;
    }
    return true;
}

void FinishRun(const ConsultationRun& run) {
    MarkProcessed(run.Launch().ConsultationId, run.Launch().DatabaseName);
}

void FinishFailedStart(const ConsultationRun& run, std::exception_ptr failure) noexcept {
    try {
        std::rethrow_exception(failure);
    } catch (const ScpcError&) {
        return;
    } catch (...) {
    }
    try {
        if (!run.Launch().DatabaseName.isEmpty())
            FinishRun(run);
    } catch (...) {
        // The database does not answer either: the start-up message is all that can be given.
    }
}

} // namespace scpc
