#include "views/View.uSerasa.h"

#include "views/ClickRect.h"
#include "workflow/Dialogs.h"
#include "views/Formatar.h"
#include "report/ReportDisplay.h"
#include "views/SlidingPages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

namespace scpc {

TfrmSerasa::TfrmSerasa(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmSerasa"));
    setWindowTitle(kSingleInstanceName);
    setWindowFlag(Qt::FramelessWindowHint);
    resize(1050, 729);
    ui.setupUi(this);
    ConnectFrameHandlers();
    ConnectWorkflowHandlers();

    // Report pages are shown in the browser by their path; reloading the same path shows the new page.
    m_reportDisplay.emplace([browser = QPointer<QTextBrowser>(ui.WebBrowser1)](const QString& path) {
        if (!browser)
            return;
        const QUrl url = QUrl::fromLocalFile(path);
        browser->clearHistory();
        if (browser->source() == url)
            browser->reload();
        else
            browser->setSource(url);
    });
}

TfrmSerasa::~TfrmSerasa() = default;

void TfrmSerasa::FormCreate(const QStringList& arguments) {
    m_launch = LaunchContext();
    wUmClick = false;
    if (!arguments.value(0).isEmpty())
        m_launch = ReadLaunchArguments(arguments);

    // Only the host starts the module: without a known operator nothing else may run, and with
    // operator -1 the database is not even touched.
    if (m_launch.OperatorCode == -1 || !FindOperator(m_launch))
        throw StartupRefused();
    ResetWorkflowTabs();

    ShowStoreName();
    m_settings = LoadStartupSettings(m_launch.DatabaseName);
    LoadQueryTypes();

    ui.lbConsulta->setVisible(false);
    if (m_launch.Mode == QStringLiteral("Resultado")) {
        ui.lbConsulta->setVisible(true);
        ui.cbConsultas->setVisible(false);
        ui.ImgPesquisa->setVisible(false);
        ui.rtConsultar->setVisible(false);
        ui.rbCNPJ->setEnabled(false);
        ui.rbCPF->setEnabled(false);
        ui.eCPF->setReadOnly(true);
        // The stored consultation is displayed here once result mode exists.
    }
    ui.TabControl1->SetActiveTab(0);

    ui.eCPF->clear();
    if (!ui.rbCPF->isChecked()) {
        CheckKindQuietly(true);
        SwitchDocumentKind();
    }
    PrefillDocument();
}

void TfrmSerasa::PrefillDocument() {
    const DocumentPrefill prefill = PrefillFor(m_launch.Document);
    if (prefill.PersonKind.isEmpty())
        return;
    m_launch.PersonKind = prefill.PersonKind;
    // Checking the other button switches the kind (emptying the field and reloading the types); the
    // text goes in after it. Done directly so that a database failure here ends the start-up.
    const bool cpf = prefill.PersonKind == QStringLiteral("F");
    if (ui.rbCPF->isChecked() != cpf) {
        CheckKindQuietly(cpf);
        SwitchDocumentKind();
    }
    ui.eCPF->setText(prefill.Text);
}

void TfrmSerasa::ResetWorkflowTabs() {
    ui.TC_Principal->SetActiveTab(0);
    ui.TabControl1->SetActiveTab(0);
}

void TfrmSerasa::ShowStoreName() {
    ui.lblUsuarioRazao->setText(StoreName(m_launch));
}

void TfrmSerasa::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TfrmSerasa::FormShow() {
    if (m_launch.Mode != QStringLiteral("Cheque"))
        return;
    PreselectChequeType();
    if (ui.eCPF->text().trimmed().isEmpty()) {
        ui.eCPF->setFocus();
        return;
    }
    // With the document handed over, the consultation starts by itself once the window is up.
    QTimer::singleShot(0, this, &TfrmSerasa::rtConsultarClick);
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
    } catch (const ScpcError& error) {
        // The host reads the processed mark to know the run is over: without it the window stays.
        ShowAlert(this, error.message(), QStringLiteral("error"));
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TfrmSerasa::FormClose() {
    MarkProcessed(m_launch.ConsultationId, m_launch.DatabaseName);
}

void TfrmSerasa::ConnectWorkflowHandlers() {
    connect(ui.rbCPF, &QRadioButton::toggled, this, &TfrmSerasa::rbCPFChange);
    connect(ui.rbCNPJ, &QRadioButton::toggled, this, &TfrmSerasa::rbCNPJChange);
    connect(ui.eCPF, &QLineEdit::textEdited, this, &TfrmSerasa::eCPFTyping);
    connect(ui.cbConsultas, &QComboBox::currentIndexChanged, this, &TfrmSerasa::cbConsultasChange);
    connect(ui.ImgPesquisa, &TClickRect::clicked, this, &TfrmSerasa::ImgPesquisaClick);
    connect(ui.rtConsultar, &TClickRect::clicked, this, &TfrmSerasa::rtConsultarClick);
}

void TfrmSerasa::CheckKindQuietly(bool cpf) {
    const QSignalBlocker blockCpf(ui.rbCPF);
    const QSignalBlocker blockCnpj(ui.rbCNPJ);
    (cpf ? ui.rbCPF : ui.rbCNPJ)->setChecked(true);
}

// Both buttons change when the kind is switched; the one that became checked does the work, once.
void TfrmSerasa::rbCPFChange(bool checked) {
    if (!checked)
        return;
    try {
        SwitchDocumentKind();
    } catch (const ScpcError& error) {
        ShowAlert(this, error.message(), QStringLiteral("error"));
    }
}

void TfrmSerasa::rbCNPJChange(bool checked) {
    rbCPFChange(checked);
}

void TfrmSerasa::SwitchDocumentKind() {
    const bool cpf = ui.rbCPF->isChecked();
    ui.eCPF->clear();
    const DocumentFieldSetup setup = DocumentFieldFor(cpf);
    ui.eCPF->setMaxLength(setup.MaxLength);
    ui.eCPF->setPlaceholderText(setup.Prompt);
    LoadQueryTypes();
    ui.eCPF->setFocus();
}

void TfrmSerasa::eCPFTyping() {
    Formatar(ui.eCPF, ui.rbCPF->isChecked() ? TFormato::CPF : TFormato::CNPJ, QString());
}

void TfrmSerasa::LoadQueryTypes() {
    {
        const QSignalBlocker block(ui.cbConsultas);
        ui.cbConsultas->clear();
    }
    // The old kind's list goes first: if reading the new one fails, no type of the wrong kind stays chosen.
    m_queryTypes = QueryTypeList();
    m_queryTypes = ListQueryTypes(PersonKindFor(ui.rbCPF->isChecked()), m_launch.DatabaseName);
    {
        const QSignalBlocker block(ui.cbConsultas);
        ui.cbConsultas->addItems(QueryTypeItems(m_queryTypes));
        ui.cbConsultas->setCurrentIndex(m_queryTypes.IsEmpty() ? -1 : 0);
    }
    m_queryTypes.First();
    // In result mode the memo keeps the stored consultation's description.
    if (m_launch.Mode != QStringLiteral("Resultado"))
        ShowQuerySpecification();
}

void TfrmSerasa::ShowQuerySpecification() {
    const std::optional<QString> description = LocateChosenType(m_queryTypes, ui.cbConsultas->currentText());
    if (!description)
        return;
    ui.mmEspecficacao->setPlainText(*description);
    ui.mmEspecificacao2->setPlainText(ui.mmEspecficacao->toPlainText());
}

void TfrmSerasa::cbConsultasChange() {
    ShowQuerySpecification();
}

void TfrmSerasa::PreselectChequeType() {
    {
        const QSignalBlocker block(ui.cbConsultas);
        ui.cbConsultas->setCurrentIndex(ChequeTypeIndex(m_queryTypes));
    }
    cbConsultasChange();
}

void TfrmSerasa::ImgPesquisaClick() {
    // The catalogue may change the default type and the tariffs: the list is read again afterwards.
    try {
        LoadQueryTypes();
    } catch (const ScpcError& error) {
        ShowAlert(this, error.message(), QStringLiteral("error"));
    }
}

void TfrmSerasa::rtConsultarClick() {
    if (wUmClick)
        return;
    try {
        DocumentDigits = ValidateDocument(ui.eCPF->text(), ui.rbCPF->isChecked());
        if (!m_queryTypes.HasCurrent())
            throw ScpcError(kNoQueryTypeMessage);
    } catch (const ScpcError& error) {
        ShowAlert(this, error.message(), QStringLiteral("error"));
    }
}

} // namespace scpc
