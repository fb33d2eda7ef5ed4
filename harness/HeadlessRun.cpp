/*
 * Drives a consultation run up to the point where a type is chosen, using a HeadlessView in place
 * of the window. The view is changed first and the matching workflow function called after it, as
 * a user's action would do.
 */
#include "harness/HeadlessRun.h"

#include "workflow/InputPage.h"
#include "workflow/Startup.h"

namespace scpc::harness {

QStringList HostArguments(const QString& alias, int operatorCode) {
    return {QStringLiteral("1"), QString::number(operatorCode), alias,
            QString(),           QStringLiteral("Consulta"),    QStringLiteral("1")};
}

QString StartHeadlessRun(ConsultationRun& run, HeadlessView& view, const QStringList& hostArguments,
                         const QString& document, const QString& code) {
    StartRun(run, view, hostArguments);
    if (document.size() == 18) {
        view.SetDocumentKind(false);
        SwitchDocumentKind(run, view);
    }
    // HeadlessView empties its document when the field is set up anew, so the text goes in after
    // the kind is settled.
    view.SetDocumentText(document);
    const int index = view.ItemOf(code);
    if (index < 0)
        return QStringLiteral("type %1 is not in the list: %2").arg(code, view.m_items.join(u','));
    view.ChooseQueryType(index);
    QueryTypeChosen(run, view);
    // The view accepts any index, so the run itself is asked which type it now holds.
    if (run.QueryTypes.Current().str_codigo_scpc != code)
        return QStringLiteral("type %1 was chosen, the run holds %2")
            .arg(code, run.QueryTypes.Current().str_codigo_scpc);
    return QString();
}

} // namespace scpc::harness
