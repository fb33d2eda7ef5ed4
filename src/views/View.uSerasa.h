#pragma once

#include "views/View.uSerasa.Ui.h"
#include "workflow/ConsultationRun.h"
#include "workflow/ConsultationView.h"

#include <QWidget>
#include <memory>
#include <optional>

class QTemporaryFile;

namespace scpc {

// The module's only top-level window: frameless, maximised, the workflow on the left panel and the
// report on the right. It owns the state of one run and hands every operator action to the workflow,
// which reaches the window back only through ConsultationView.
class TfrmSerasa : public QWidget, public ConsultationView {
    Q_OBJECT
public:
    explicit TfrmSerasa(QWidget* parent = nullptr);
    ~TfrmSerasa() override;

    // Start-up with the host's arguments (without the program name). Raises StartupRefused or
    // ScpcError when the module must not go on; the caller shows the message and ends the process.
    void FormCreate(const QStringList& arguments);

    const ConsultationRun& Run() const { return m_run; }

    // The host or the session ends the module (hang-up, SIGTERM, SIGINT): the window closes the normal
    // way, and closes even when marking the row processed fails or an alert about it is open.
    void Terminate();

    // ConsultationView
    QObject* Owner() override { return this; }
    QString DocumentText() const override;
    void SetDocumentText(const QString& text) override;
    bool DocumentIsCpf() const override;
    void SetDocumentKind(bool isCpf) override;
    void SetDocumentField(const DocumentFieldSetup& setup) override;
    void FocusDocument() override;
    void ShowQueryTypes(const QStringList& items, int chosen) override;
    void ChooseQueryType(int index) override;
    QString ChosenQueryTypeText() const override;
    void ShowTypeDetails(const QString& text) override;
    void ShowStoreName(const QString& name) override;
    void ShowPage(WorkflowPage page, SlideDirection direction) override;
    void SetCloseMinimiseEnabled(bool enabled) override;
    void ShowReport(const QString& path, const QByteArray& html) override;
    void SetResultMode() override;
    void ShowStoredType(const QString& description, const QString& details) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void NamePrintedReport(const QString& document);
    // The window's controls; tests reach them by their names, as a person does by sight.
    TfrmSerasaUi ui;

    void FormShow();
    void FormActivate();
    void FormClose();

    // Document entry, the choice of consultation type and the keyboard's way through them.
    void ConnectWorkflowHandlers();
    void ConnectReportHandlers();
    void SetUpKeyboard();
    void MarkFocusedBox(QWidget* focused);
    // The type list: the chosen name whole in the box's tooltip, every name whole in the pop-up.
    void ShowChosenTypeInFull();
    void FitTypeListPopUp();
    void rbCPFChange(bool checked);
    void rbCNPJChange(bool checked);
    void eCPFTyping();
    void cbConsultasChange();
    void ImgPesquisaClick();
    void rtConsultarClick();
    // The decision page: "Crédito Liberado" and "Crédito Bloqueado".
    void rtLiberarClick();
    void rtBloquearClick();

    // Frame handlers: dragging, closing and minimising the frameless window.
    void ConnectFrameHandlers();
    void RecIconesMouseDown(const QPoint& globalPos);
    void RectCloseClick();
    void RectCloseMouseEnter();
    void RectCloseMouseLeave();
    void RectMinimizeClick();
    void RectMinimizeMouseEnter();
    void RectMinimizeMouseLeave();
    void rtSairClick();

    ConsultationRun m_run;
    bool m_shownOnce = false;
    // Set once the module has been told to end: nothing may keep the window open any more.
    bool m_terminating = false;
    // Set when a close could not mark the row processed: the next close ends the module regardless,
    // so a database that stays away never traps the operator.
    bool m_closeFailed = false;
    // A private copy of a page too large for the report area, which names the copy to open elsewhere (the
    // shared page file may hold another station's page by then); removed with the next page or the window.
    std::unique_ptr<QTemporaryFile> m_largePageCopy;
    // Says on the window that it is waiting on the database, while a wait lasts more than a moment.
    class QLabel* m_databaseWait = nullptr;
    void ShowDatabaseWait(const QString& text);
    // Where the top bar was grabbed, when the window is dragged by hand; empty while none is.
    std::optional<QPoint> m_dragOffset;
    // The look of a frame icon (close, minimise) for its state and whether the pointer is over it.
    static void ShowIconState(TClickRect* icon, bool pointerOver);
    // The frame icons at rest, and while they are disabled on the decision page.
    static constexpr double kIconRestingOpacity = 0.6;
    static constexpr double kIconDisabledOpacity = 0.25;
    // Room beyond the widest name in the type list's pop-up, so that no name touches its edge.
    static constexpr int kTypeListPopUpSlack = 12;
};

} // namespace scpc
