#pragma once

#include "workflow/DocumentRules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QObject;

namespace scpc {

// The workflow pages of the main window's left panel.
enum class WorkflowPage { Input = 0, Decision = 1 };
// Normal slides the new page in from the right, Reverse from the left.
enum class SlideDirection { Normal, Reverse };

// What the workflow may ask of the main window, and nothing more: the window implements it, the
// workflow's steps drive it, and tests can drive the steps through the real window without reaching
// into its controls.
class ConsultationView {
public:
    virtual ~ConsultationView() = default;

    // The owner of the alerts and dialogs the workflow opens.
    virtual QObject* Owner() = 0;

    // The document field: its text as typed (mask included) and the kind chosen beside it.
    virtual QString DocumentText() const = 0;
    virtual void SetDocumentText(const QString& text) = 0;
    virtual bool DocumentIsCpf() const = 0;
    // Checks the kind's button without running the kind-change step.
    virtual void SetDocumentKind(bool isCpf) = 0;
    // Empties the field and gives it the kind's length and prompt.
    virtual void SetDocumentField(const DocumentFieldSetup& setup) = 0;
    virtual void FocusDocument() = 0;

    // The type list: its item texts and the chosen one (-1 for none), set without running the
    // type-change step.
    virtual void ShowQueryTypes(const QStringList& items, int chosen) = 0;
    virtual void ChooseQueryType(int index) = 0;
    virtual QString ChosenQueryTypeText() const = 0;
    virtual void ShowTypeDetails(const QString& text) = 0;

    virtual void ShowStoreName(const QString& name) = 0;

    // Slides the left panel to a workflow page.
    virtual void ShowPage(WorkflowPage page, SlideDirection direction) = 0;
    // The window's own close and minimise icons.
    virtual void SetCloseMinimiseEnabled(bool enabled) = 0;
    // Shows a finished report page in the browser: `html` is the page this module wrote, shown as the
    // page at `path` (whose folder gives its images). The file is not read again: other stations started
    // from the same folder write theirs there too.
    virtual void ShowReport(const QString& path, const QByteArray& html) = 0;
    // Result mode: the stored consultation is shown read-only, with no way to start another.
    virtual void SetResultMode() = 0;
    // Result mode: the stored consultation's type (in place of the type list) and its details text.
    virtual void ShowStoredType(const QString& description, const QString& details) = 0;
};

} // namespace scpc
