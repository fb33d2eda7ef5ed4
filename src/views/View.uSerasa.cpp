#include "views/View.uSerasa.h"

#include "controller/Controller.Format.h"
#include "controller/FailureText.h"
#include "controller/Platform.h"
#include "dao/DAO.DbThread.h"
#include "htmlview/ReportView.h"
#include "views/ClickRect.h"
#include "views/Formatar.h"
#include "views/SlidingPages.h"
#include "views/StationPreferences.h"
#include "workflow/Dialogs.h"
#include "workflow/InputPage.h"
#include "workflow/Launch.h"
#include "workflow/Pipeline.h"
#include "workflow/Startup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTemporaryFile>
#include <QToolButton>
#include <QTimer>

#include <algorithm>

namespace scpc {

namespace {

const QString kCloseNotMarkedHint =
    QStringLiteral("A consulta não foi marcada como processada. Feche de novo para tentar mais uma vez; se "
                   "falhar outra vez, o módulo termina sem marcá-la.");

} // namespace

TfrmSerasa::TfrmSerasa(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmSerasa"));
    setWindowTitle(kSingleInstanceName);
    setWindowFlag(Qt::FramelessWindowHint);
    resize(1050, 729);
    ui.setupUi(this);
    ConnectFrameHandlers();
    ConnectWorkflowHandlers();
    ConnectReportHandlers();
    SetUpKeyboard();
    m_databaseWait = new QLabel(this);
    m_databaseWait->setObjectName(QStringLiteral("lbAguardeBanco"));
    m_databaseWait->setAlignment(Qt::AlignCenter);
    m_databaseWait->setStyleSheet(QStringLiteral("background: #fff4c2; color: #333333; border: 1px solid #d9b300; "
                                                 "padding: 8px 16px; font-size: 11pt;"));
    m_databaseWait->hide();
    SetDatabaseWaitNotice([window = QPointer<TfrmSerasa>(this)](const QString& text) {
        if (window)
            window->ShowDatabaseWait(text);
    });
}

void TfrmSerasa::ShowDatabaseWait(const QString& text) {
    if (text.isEmpty()) {
        m_databaseWait->hide();
        return;
    }
    m_databaseWait->setText(text);
    m_databaseWait->adjustSize();
    // Over the foot of the report area, which holds nothing the operator needs while the module waits,
    // and clear of the buttons.
    const QRect area(ui.WebBrowser1->mapTo(this, QPoint(0, 0)), ui.WebBrowser1->size());
    const int x = std::clamp(area.center().x() - m_databaseWait->width() / 2, 0,
                             std::max(0, width() - m_databaseWait->width()));
    m_databaseWait->move(x, area.bottom() - m_databaseWait->height() - 16);
    m_databaseWait->raise();
    m_databaseWait->show();
}

// Printing and saving follow the report: possible while one is on show, also in result mode.
void TfrmSerasa::ConnectReportHandlers() {
    htmlview::TReportView* report = ui.WebBrowser1;
    connect(ui.btImprimir, &QToolButton::clicked, report, &htmlview::TReportView::Print);
    connect(ui.btSalvarPdf, &QToolButton::clicked, report, &htmlview::TReportView::SaveAsPdf);
    // The zoom the operator chose last, on this station, for every report from now on.
    report->SetZoomPercent(StationPreferences::ReportZoom());
    connect(report, &htmlview::TReportView::ZoomChanged, this, &StationPreferences::SetReportZoom);
    connect(report, &htmlview::TReportView::Failed, this,
            [this](const QString& message) { ShowAlert(this, message, AlertKind::Error); });
    connect(report, &htmlview::TReportView::PageChanged, this, [this] {
        const bool shown = ui.WebBrowser1->HasPage();
        ui.btImprimir->setEnabled(shown);
        ui.btSalvarPdf->setEnabled(shown);
        // Nobody decides on a report not yet on screen: the decision waits for the page (or its notice).
        const bool loading = ui.WebBrowser1->IsLoading();
        ui.rtLiberar->setEnabled(!loading);
        ui.rtBloquear->setEnabled(!loading);
    });
}

TfrmSerasa::~TfrmSerasa() {
    SetDatabaseWaitNotice({});
    // QWidget's destructor still moves the focus away, and the focus hook must not run on a half-gone window.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TfrmSerasa::FormCreate(const QStringList& arguments) {
    StartRun(m_run, *this, arguments);
}

void TfrmSerasa::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TfrmSerasa::FormShow() {
    try {
        // With the document handed over in cheque mode, the consultation starts by itself once the window
        // is up.
        if (PrepareShownWindow(m_run, *this))
            QTimer::singleShot(0, this, &TfrmSerasa::rtConsultarClick);
    } catch (...) {
        // Told once the window is up, not from inside its showing; the operator may still choose the type.
        QTimer::singleShot(0, this, [this, text = FailureText()] { ShowFailure(this, text); });
    }
}

void TfrmSerasa::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmSerasa::FormActivate() {
    if (!(windowState() & Qt::WindowMaximized))
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void TfrmSerasa::closeEvent(QCloseEvent* event) {
    try {
        FormClose();
    } catch (...) {
        // The host reads the processed mark to know the run is over, so a first failure (whatever it
        // was) keeps the window for another try. A second close, or the module being ended, leaves
        // without the mark.
        if (!m_terminating && !m_closeFailed) {
            m_closeFailed = true;
            ShowFailure(this, FailureText() + QChar(13) + QChar(13) + kCloseNotMarkedHint);
            // A termination that came while the alert was open ends the module now.
            if (!m_terminating) {
                event->ignore();
                return;
            }
        }
    }
    QWidget::closeEvent(event);
}

void TfrmSerasa::Terminate() {
    m_terminating = true;
    // Inside a close that is waiting on its alert, close() does nothing: that close finishes the job
    // once the alert has gone.
    close();
}

void TfrmSerasa::FormClose() {
    FinishRun(m_run);
}

// --- the operator's actions, handed to the workflow ---

void TfrmSerasa::ConnectWorkflowHandlers() {
    connect(ui.rbCPF, &QRadioButton::toggled, this, &TfrmSerasa::rbCPFChange);
    connect(ui.rbCNPJ, &QRadioButton::toggled, this, &TfrmSerasa::rbCNPJChange);
    connect(ui.eCPF, &QLineEdit::textEdited, this, &TfrmSerasa::eCPFTyping);
    // Store staff type or scan the number and press Enter: that is "Consultar".
    connect(ui.eCPF, &QLineEdit::returnPressed, this, &TfrmSerasa::rtConsultarClick);
    connect(ui.cbConsultas, &QComboBox::currentIndexChanged, this, &TfrmSerasa::cbConsultasChange);
    connect(ui.ImgPesquisa, &TClickRect::clicked, this, &TfrmSerasa::ImgPesquisaClick);
    connect(ui.rtConsultar, &TClickRect::clicked, this, &TfrmSerasa::rtConsultarClick);
    connect(ui.rtLiberar, &TClickRect::clicked, this, &TfrmSerasa::rtLiberarClick);
    connect(ui.rtBloquear, &TClickRect::clicked, this, &TfrmSerasa::rtBloquearClick);
}

// Both buttons change when the kind is switched; the one that became checked does the work, once.
void TfrmSerasa::rbCPFChange(bool checked) {
    if (checked)
        DocumentKindChanged(m_run, *this);
}

void TfrmSerasa::rbCNPJChange(bool checked) {
    rbCPFChange(checked);
}

void TfrmSerasa::eCPFTyping() {
    Formatar(ui.eCPF, ui.rbCPF->isChecked() ? TFormato::CPF : TFormato::CNPJ, QString());
}

void TfrmSerasa::cbConsultasChange() {
    ShowChosenTypeInFull();
    QueryTypeChosen(m_run, *this);
}

void TfrmSerasa::ImgPesquisaClick() {
    CatalogueRequested(m_run, *this);
}

void TfrmSerasa::rtConsultarClick() {
    ConsultarClicked(m_run, *this);
}

void TfrmSerasa::rtLiberarClick() {
    if (RecordDecision(m_run, *this, QStringLiteral("Liberado"), QStringLiteral("L")))
        close();
}

void TfrmSerasa::rtBloquearClick() {
    if (RecordDecision(m_run, *this, QStringLiteral("Bloqueado"), QStringLiteral("B")))
        close();
}

// --- the keyboard ---

void TfrmSerasa::SetUpKeyboard() {
    // The way Tab walks, top to bottom as the operator reads the panel, then the report.
    const QList<QWidget*> order{ui.rbCPF,          ui.rbCNPJ,  ui.eCPF,        ui.cbConsultas,
                                ui.ImgPesquisa,    ui.mmEspecficacao, ui.rtSair, ui.rtConsultar,
                                ui.rtLiberar,      ui.rtBloquear,     ui.mmEspecificacao2, ui.WebBrowser1,
                                ui.btImprimir,     ui.btSalvarPdf};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    for (QPlainTextEdit* memo : {ui.mmEspecficacao, ui.mmEspecificacao2})
        memo->setFocusPolicy(Qt::StrongFocus);
    ui.WebBrowser1->setFocusPolicy(Qt::StrongFocus);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { MarkFocusedBox(now); });
}

// The edit, the list, the memos and the browser sit in white boxes; the box shows the focus mark.
void TfrmSerasa::MarkFocusedBox(QWidget* focused) {
    const std::pair<QWidget*, TClickRect*> boxes[] = {
        {ui.eCPF, ui.Rect_Codigo},
        {ui.cbConsultas, ui.Rectangle2},
        {ui.mmEspecficacao, ui.RectEspecificacao},
        {ui.mmEspecificacao2, ui.RectEspecificacao2},
        {ui.WebBrowser1, ui.RecWeb},
    };
    for (const auto& [control, box] : boxes)
        box->setFocusRing(focused && (focused == control || control->isAncestorOf(focused)));
}

// --- ConsultationView ---

QString TfrmSerasa::DocumentText() const {
    return ui.eCPF->text();
}

void TfrmSerasa::SetDocumentText(const QString& text) {
    ui.eCPF->setText(text);
    if (!ui.cbConsultas->isVisibleTo(this) && !text.isEmpty())
        NamePrintedReport(text);
}

bool TfrmSerasa::DocumentIsCpf() const {
    return ui.rbCPF->isChecked();
}

void TfrmSerasa::SetDocumentKind(bool isCpf) {
    const QSignalBlocker blockCpf(ui.rbCPF);
    const QSignalBlocker blockCnpj(ui.rbCNPJ);
    (isCpf ? ui.rbCPF : ui.rbCNPJ)->setChecked(true);
}

void TfrmSerasa::SetDocumentField(const DocumentFieldSetup& setup) {
    ui.eCPF->clear();
    ui.eCPF->setMaxLength(setup.MaxLength);
    ui.eCPF->setPlaceholderText(setup.Prompt);
    ui.eCPF->setAccessibleName((DocumentIsCpf() ? ui.rbCPF : ui.rbCNPJ)->text());
}

void TfrmSerasa::FocusDocument() {
    ui.eCPF->setFocus();
}

void TfrmSerasa::ShowQueryTypes(const QStringList& items, int chosen) {
    const QSignalBlocker block(ui.cbConsultas);
    ui.cbConsultas->clear();
    ui.cbConsultas->addItems(items);
    // A long name ends in an ellipsis in the box; its item carries it whole as its tooltip, and the
    // pop-up is made wide enough to show every name whole.
    for (int i = 0; i < items.size(); ++i)
        ui.cbConsultas->setItemData(i, items.at(i), Qt::ToolTipRole);
    FitTypeListPopUp();
    ui.cbConsultas->setCurrentIndex(chosen);
    ShowChosenTypeInFull();
}

void TfrmSerasa::ChooseQueryType(int index) {
    const QSignalBlocker block(ui.cbConsultas);
    ui.cbConsultas->setCurrentIndex(index);
    ShowChosenTypeInFull();
}

void TfrmSerasa::ShowChosenTypeInFull() {
    ui.cbConsultas->setToolTip(ui.cbConsultas->currentText());
}

void TfrmSerasa::FitTypeListPopUp() {
    // The pop-up may reach over the report area: it is open only while the operator chooses. It never
    // grows wider than the screen; a name longer than that still ends in an ellipsis.
    QAbstractItemView* view = ui.cbConsultas->view();
    int wanted = view->sizeHintForColumn(0) + 2 * view->frameWidth() + kTypeListPopUpSlack;
    if (ui.cbConsultas->count() > ui.cbConsultas->maxVisibleItems())
        wanted += view->verticalScrollBar()->sizeHint().width();
    if (const QScreen* shown = screen())
        wanted = qMin(wanted, shown->availableGeometry().width());
    view->setMinimumWidth(qMax(0, wanted));
}

QString TfrmSerasa::ChosenQueryTypeText() const {
    return ui.cbConsultas->currentText();
}

void TfrmSerasa::ShowTypeDetails(const QString& text) {
    ui.mmEspecficacao->setPlainText(text);
    ui.mmEspecificacao2->setPlainText(text);
}

void TfrmSerasa::ShowStoreName(const QString& name) {
    ui.lblUsuarioRazao->setText(name);
}

void TfrmSerasa::ShowPage(WorkflowPage page, SlideDirection direction) {
    const auto slide = direction == SlideDirection::Reverse ? TSlidingPages::Slide::FromLeft
                                                            : TSlidingPages::Slide::FromRight;
    if (page == WorkflowPage::Input)
        ui.TC_Principal->SetActiveTab(0, slide);
    ui.TabControl1->SetActiveTab(static_cast<int>(page), slide);
}

void TfrmSerasa::SetCloseMinimiseEnabled(bool enabled) {
    // A disabled icon must look it: on the decision page the operator should not hunt for a way out
    // that does not answer.
    for (TClickRect* icon : {ui.RectClose, ui.RectMinimize}) {
        icon->setEnabled(enabled);
        ShowIconState(icon, false);
        icon->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

// The page shown is the one this module wrote, from its bytes: every station started from the program's
// folder writes its own into the same file, so reading the file back could show another station's
// customer at this counter. Its images are the logos.
void TfrmSerasa::ShowReport(const QString& path, const QByteArray& html) {
    ui.WebBrowser1->SetImageFolders({LogoDirectory()});
    NamePrintedReport(ui.eCPF->text());
    m_largePageCopy.reset();
    QString shownPath = path;
    // A page too large to lay out is named for the operator to open in a browser: name a copy of this
    // module's own, readable by its user alone, rather than the shared file.
    if (html.size() > htmlview::TReportView::kLargestPage) {
        auto copy = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("Resposta-XXXXXX.html")));
        if (copy->open() && copy->write(html) == html.size() && copy->flush()) {
            copy->close();
            shownPath = copy->fileName();
            m_largePageCopy = std::move(copy);
        }
    }
    // (When no copy can be written, the shared file is named: it held this page a moment ago.)
    ui.WebBrowser1->ShowHtml(html, shownPath);
}

// What the printed report and its PDF say of it: the document it is about, masked as the field shows it,
// and its type. In result mode the stored document reaches the field after the page is shown.
void TfrmSerasa::NamePrintedReport(const QString& document) {
    const QString characters = CaracteresCNPJ(document);
    const DocumentPrefill masked = PrefillFor(characters);
    const QString shown = masked.Text.isEmpty() ? document.trimmed() : masked.Text;
    const QString type = !ui.cbConsultas->isVisibleTo(this) ? ui.lbConsulta->text() : ui.cbConsultas->currentText();
    htmlview::PrintIdentity identity;
    identity.BaseName = characters.isEmpty() ? QString() : QStringLiteral("Consulta_") + characters;
    identity.Header = type.trimmed().isEmpty() ? shown : shown + QStringLiteral(" — ") + type.trimmed();
    identity.Creator = QStringLiteral("Consulta SCPC");
    ui.WebBrowser1->SetPrintIdentity(identity);
}

void TfrmSerasa::ShowStoredType(const QString& description, const QString& details) {
    ui.lbConsulta->setText(description);
    ui.mmEspecficacao->setPlainText(details);
    ui.mmEspecificacao2->setPlainText(details);
}

void TfrmSerasa::SetResultMode() {
    ui.lbConsulta->setVisible(true);
    ui.cbConsultas->setVisible(false);
    ui.ImgPesquisa->setVisible(false);
    ui.rtConsultar->setVisible(false);
    ui.rbCNPJ->setEnabled(false);
    ui.rbCPF->setEnabled(false);
    ui.eCPF->setReadOnly(true);
}

} // namespace scpc
