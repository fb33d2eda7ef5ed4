#include "workflow/Startup.h"

#include "dao/DAO.Records.h"
#include "workflow/InputPage.h"
#include "workflow/StoredResult.h"

namespace scpc {

namespace {

void PrefillDocument(ConsultationRun& run, ConsultationView& view) {
    const DocumentPrefill prefill = PrefillFor(run.Launch.Document);
    if (prefill.PersonKind.isEmpty())
        return;
    run.Launch.PersonKind = prefill.PersonKind;
    // Checking the other kind switches it (emptying the field and reloading the types); the text goes in
    // after that. Done directly so that a database failure here ends the start-up.
    const bool cpf = prefill.PersonKind == QStringLiteral("F");
    if (view.DocumentIsCpf() != cpf) {
        view.SetDocumentKind(cpf);
        SwitchDocumentKind(run, view);
    }
    view.SetDocumentText(prefill.Text);
    run.DocumentText = prefill.Text;
}

} // namespace

void StartRun(ConsultationRun& run, ConsultationView& view, const QStringList& arguments) {
    run = ConsultationRun();
    run.DocumentIsCpf = view.DocumentIsCpf();
    if (!arguments.value(0).isEmpty())
        run.Launch = ReadLaunchArguments(arguments);

    // Only the host starts the module: without a known operator nothing else may run, and with
    // operator -1 the database is not even touched.
    if (run.Launch.OperatorCode == -1 || !FindOperator(run.Launch))
        throw StartupRefused();
    view.ShowPage(WorkflowPage::Input, SlideDirection::Normal);

    view.ShowStoreName(StoreName(run.Launch));
    run.Settings = LoadStartupSettings(run.Launch.DatabaseName);
    LoadQueryTypes(run, view);

    if (run.IsResultMode()) {
        view.SetResultMode();
        ShowStoredConsultation(run, view);
    }
    view.ShowPage(WorkflowPage::Input, SlideDirection::Normal);

    view.SetDocumentText(QString());
    if (!view.DocumentIsCpf()) {
        view.SetDocumentKind(true);
        SwitchDocumentKind(run, view);
    }
    PrefillDocument(run, view);
    // The host's row says which kind of document it was started for; every write of the row carries it.
    run.Record.STR_FISICO_JURIDICO = run.Launch.PersonKind;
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
    MarkProcessed(run.Launch.ConsultationId, run.Launch.DatabaseName);
}

} // namespace scpc
