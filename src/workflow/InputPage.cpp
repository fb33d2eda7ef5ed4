#include "workflow/InputPage.h"

#include "controller/FailureText.h"
#include "dao/DAO.Catalogue.h"
#include "workflow/Dialogs.h"

#include <optional>

namespace scpc {

namespace {

// An operator action ends with its failure on screen, never with an exception in the event loop.
template <typename Step>
void AsOperatorAction(ConsultationView& view, Step step) {
    try {
        step();
    } catch (...) {
        ShowFailure(view.Owner(), FailureText());
    }
}

void ShowQuerySpecification(ConsultationRun& run, ConsultationView& view) {
    // A stored consultation keeps its own type's details text, also when the prefill reloads the types.
    if (run.IsResultMode())
        return;
    const std::optional<QString> description = LocateChosenType(run.QueryTypes, view.ChosenQueryTypeText());
    if (description)
        view.ShowTypeDetails(*description);
}

} // namespace

void DocumentKindChanged(ConsultationRun& run, ConsultationView& view) {
    AsOperatorAction(view, [&] { SwitchDocumentKind(run, view); });
}

void SwitchDocumentKind(ConsultationRun& run, ConsultationView& view) {
    run.DocumentIsCpf = view.DocumentIsCpf();
    run.DocumentText.clear();
    view.SetDocumentField(DocumentFieldFor(run.DocumentIsCpf));
    LoadQueryTypes(run, view);
    view.FocusDocument();
}

void LoadQueryTypes(ConsultationRun& run, ConsultationView& view) {
    view.ShowQueryTypes({}, -1);
    run.QueryTypes = QueryTypeList();
    run.QueryTypes = ListQueryTypes(PersonKindFor(view.DocumentIsCpf()), run.Launch().DatabaseName);
    view.ShowQueryTypes(QueryTypeItems(run.QueryTypes), run.QueryTypes.IsEmpty() ? -1 : 0);
    run.QueryTypes.First();
    // In result mode the memo keeps the stored consultation's description.
    if (!run.IsResultMode())
        ShowQuerySpecification(run, view);
}

void QueryTypeChosen(ConsultationRun& run, ConsultationView& view) {
    ShowQuerySpecification(run, view);
}

void PreselectChequeType(ConsultationRun& run, ConsultationView& view) {
    view.ChooseQueryType(ChequeTypeIndex(run.QueryTypes));
    QueryTypeChosen(run, view);
}

void CatalogueRequested(ConsultationRun& run, ConsultationView& view) {
    AsOperatorAction(view, [&] {
        RunCatalogueWindow(view.Owner(), view.DocumentIsCpf() ? QStringLiteral("CPF") : QStringLiteral("CNPJ"),
                           run.Launch().DatabaseName, run.QueryTypes);
        LoadQueryTypes(run, view);
    });
}

} // namespace scpc
