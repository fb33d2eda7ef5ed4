#pragma once

#include "dao/DAO.Catalogue.h"
#include "dao/DAO.Records.h"
#include "report/ReportDisplay.h"
#include "workflow/DocumentRules.h"
#include "workflow/Launch.h"
#include "views/View.uSerasa.Ui.h"

#include <QWidget>
#include <optional>

namespace scpc {

// The module's only top-level window: frameless, maximised, the workflow on the left panel and the
// report on the right. It owns the state of one run; the steps themselves live in the workflow.
class TfrmSerasa : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSerasa(QWidget* parent = nullptr);
    ~TfrmSerasa() override;

    // Start-up with the host's arguments (without the program name). Raises StartupRefused or
    // ScpcError when the module must not go on; the caller shows the message and ends the process.
    void FormCreate(const QStringList& arguments);

    const LaunchContext& Launch() const { return m_launch; }
    const StartupSettings& Settings() const { return m_settings; }
    bool UmClick() const { return wUmClick; }
    const QueryTypeList& QueryTypes() const { return m_queryTypes; }
    const QString& Digits() const { return DocumentDigits; }

    TfrmSerasaUi ui;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormShow();
    void FormActivate();
    void FormClose();
    void ResetWorkflowTabs();
    void ShowStoreName();
    void PrefillDocument();

    // Document entry and the choice of consultation type.
    void ConnectWorkflowHandlers();
    void rbCPFChange(bool checked);
    void rbCNPJChange(bool checked);
    void SwitchDocumentKind();
    void eCPFTyping();
    void LoadQueryTypes();
    void ShowQuerySpecification();
    void cbConsultasChange();
    void PreselectChequeType();
    void ImgPesquisaClick();
    void rtConsultarClick();
    // Checks a document-kind button without running its change handler.
    void CheckKindQuietly(bool cpf);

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

    LaunchContext m_launch;
    StartupSettings m_settings;
    QueryTypeList m_queryTypes;
    ComplementData m_complement;
    ConsultationRecord m_record;
    QString DocumentDigits;
    bool wUmClick = false;
    bool m_shownOnce = false;
    // Where the top bar was grabbed, when the window is dragged by hand; empty while none is.
    std::optional<QPoint> m_dragOffset;
    // Report pages go to this window's browser while it lives.
    std::optional<ScopedReportDisplay> m_reportDisplay;
};

} // namespace scpc
