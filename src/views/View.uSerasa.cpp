#include "View.uSerasa.h"

#include "ClickRect.h"
#include "SlidingPages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace scpc {

TfrmSerasa::TfrmSerasa(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSerasa"));
    setWindowTitle(kSingleInstanceName);
    setWindowFlag(Qt::FramelessWindowHint);
    resize(1050, 729);
    ui.setupUi(this);
    ConnectFrameHandlers();
}

TfrmSerasa::~TfrmSerasa() = default;

void TfrmSerasa::FormCreate(const QStringList& arguments)
{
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
    // The consultation types of the selected document kind are loaded here once the catalogue exists.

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
    ui.rbCPF->setChecked(true);
    PrefillDocument();
}

void TfrmSerasa::PrefillDocument()
{
    const DocumentPrefill prefill = PrefillFor(m_launch.Document);
    if (prefill.PersonKind.isEmpty())
        return;
    m_launch.PersonKind = prefill.PersonKind;
    // Checking the button runs its change handler, which empties the field; the text goes in after it.
    if (prefill.PersonKind == QStringLiteral("J"))
        ui.rbCNPJ->setChecked(true);
    else
        ui.rbCPF->setChecked(true);
    ui.eCPF->setText(prefill.Text);
}

void TfrmSerasa::ResetWorkflowTabs()
{
    ui.TC_Principal->SetActiveTab(0);
    ui.TabControl1->SetActiveTab(0);
}

void TfrmSerasa::ShowStoreName()
{
    ui.lblUsuarioRazao->setText(StoreName(m_launch));
}

void TfrmSerasa::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TfrmSerasa::FormShow()
{
    if (m_launch.Mode != QStringLiteral("Cheque"))
        return;
    // The cheque type is preselected and, with a document handed over, the consultation starts by
    // itself once the consultation road exists; without a document the operator types it.
    if (ui.eCPF->text().trimmed().isEmpty())
        ui.eCPF->setFocus();
}

void TfrmSerasa::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmSerasa::FormActivate()
{
    if (!(windowState() & Qt::WindowMaximized))
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void TfrmSerasa::closeEvent(QCloseEvent* event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TfrmSerasa::FormClose()
{
    // The host's row is marked processed here, in every mode, once the consultation records exist.
}

} // namespace scpc
