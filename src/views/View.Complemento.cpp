#include "views/View.Complemento.h"

#include "controller/FailureText.h"
#include "controller/FormatSettings.h"
#include "controller/ScpcError.h"
#include "views/ClickRect.h"
#include "views/Formatar.h"
#include "views/View.Confirmar.h"
#include "views/View.DialogParts.h"
#include "workflow/ChequeEntry.h"
#include "workflow/Dialogs.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>

namespace scpc {

namespace {

// The score items and the token that offers each, in list order.
const std::pair<const char16_t*, const char16_t*> kScoreItems[] = {
    {u";Score0", u"0. Sem Score"},
    {u";Score1", u"1. Score com 06 meses"},
    {u";Score3", u"2. Score com 12 meses"},
    {u";Score2", u"3. Score com 18 meses"},
};

QString Text(const char16_t* text) {
    return QString::fromUtf16(text);
}

// The group height written in the four characters at `at` of the request.
int HeightAt(const QString& wOpcoes, qsizetype at, const QString& group) {
    const QString digits = at < 0 ? QString() : wOpcoes.mid(at, 4);
    try {
        return StrToInt(digits);
    } catch (const ScpcError&) {
        throw ScpcError(QStringLiteral("A altura do grupo \"%1\" no pedido de dados complementares não é um número: "
                                       "'%2'.")
                            .arg(group, digits));
    }
}

// The height after "<token>-".
int HeightAfter(const QString& wOpcoes, const QString& token) {
    const QString withDash = token + u'-';
    const qsizetype at = wOpcoes.indexOf(withDash);
    return HeightAt(wOpcoes, at < 0 ? -1 : at + withDash.size(), token.mid(1));
}

bool IsLeaveReason(Qt::FocusReason reason) {
    // The window losing the keyboard (an alert, another program) is no leaving of the field.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

TFrmComplemento::TFrmComplemento(QWidget* AOwner, const QString& wOpcoes, const QString& BancoLogado)
    : TVeiledDialog(AOwner, 0.3, TFrmComplementoUi::kCardWidth), m_wOpcoes(wOpcoes), m_bancoLogado(BancoLogado) {
    setObjectName(QStringLiteral("FrmComplemento"));
    // Never shown (the window has no frame); it is what a screen reader calls the window.
    setWindowTitle(QStringLiteral("Dados Complementares"));
    ui.setupUi(Card(), CardColumn());
    SizeForRequest();
    ConnectHandlers();
}

void TFrmComplemento::SizeForRequest() {
    const auto has = [this](const char16_t* token) { return m_wOpcoes.contains(Text(token)); };
    const QList<QWidget*> groups{ui.lyDadosCheque, ui.lyDadosValor, ui.lyDadosCEP,
                                 ui.lyDadosFone,   ui.lyDadosEMail, ui.lyDadosNascimento,
                                 ui.lyDadosRazao,  ui.lyDadosScore, ui.lyDadosExibir};
    for (QWidget* group : groups)
        group->setVisible(false);

    int height = TFrmComplementoUi::kBarsHeight;
    const auto show = [&height](QWidget* group, int groupHeight) {
        group->setFixedHeight(qMax(0, groupHeight));
        group->setVisible(true);
        height += groupHeight;
    };
    const std::pair<QWidget*, const char16_t*> fieldGroups[] = {
        {ui.lyDadosCheque, u";DadosCheque"}, {ui.lyDadosValor, u";Valor"},  {ui.lyDadosCEP, u";CEP"},
        {ui.lyDadosFone, u";Fone"},          {ui.lyDadosEMail, u";e-Mail"}, {ui.lyDadosNascimento, u";Nascimento"},
    };
    for (const auto& [group, token] : fieldGroups)
        if (has(token))
            show(group, HeightAfter(m_wOpcoes, Text(token)));

    if (has(u";Razão")) {
        show(ui.lyDadosRazao, HeightAfter(m_wOpcoes, Text(u";Razão")));
    } else if (has(u";Nome")) {
        show(ui.lyDadosRazao, HeightAfter(m_wOpcoes, Text(u";Nome")));
        ui.lbRazao->setText(QStringLiteral("Nome do Cliente (Não obrigatório)"));
    }

    if (has(u";Score")) {
        // The score token is ";Score" + its option digit + "-" + the height.
        const QString token = QStringLiteral(";Score");
        show(ui.lyDadosScore,
             HeightAt(m_wOpcoes, m_wOpcoes.indexOf(token) + token.size() + 2, QStringLiteral("Score")));
        ui.cbScore->clear();
        for (const auto& [scoreToken, item] : kScoreItems)
            if (has(scoreToken))
                ui.cbScore->addItem(Text(item));
        ui.cbScore->setCurrentIndex(ui.cbScore->count() > 0 ? 0 : -1);
    }

    if (has(u";X_") || has(u";XR_")) {
        int options = TFrmComplementoUi::kOptionsHeight;
        for (const TFrmComplementoUi::OptionRow& option : ui.options) {
            const bool present = m_wOpcoes.contains(option.token);
            option.row->setVisible(present);
            if (!present)
                options -= TFrmComplementoUi::kOptionRowHeight;
        }
        show(ui.lyDadosExibir, options);
    }
    Card()->setFixedHeight(height);
}

void TFrmComplemento::ConnectHandlers() {
    connect(ui.Rectangle9, &TClickRect::clicked, this, &TFrmComplemento::Rectangle9Click);
    connect(ui.Rectangle22, &TClickRect::clicked, this, &TFrmComplemento::Image1Click);
    connect(ui.Image1, &TClickRect::clicked, this, &TFrmComplemento::Image1Click);

    // The keyboard's way out, from any field: Ctrl+Enter is "Prosseguir" and Escape "Retornar", each
    // exactly as its click. Enter alone stays the fields' (it walks the cheque and phone fields), so a
    // scanner's Enter never sends the consultation.
    auto* proceed = new QShortcut(this);
    proceed->setKeys({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    connect(proceed, &QShortcut::activated, this, &TFrmComplemento::Rectangle9Click);
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(back, &QShortcut::activated, this, &TFrmComplemento::Image1Click);
    ui.Rectangle9->setToolTip(QStringLiteral("Prosseguir (Ctrl+Enter)"));
    ui.Rectangle22->setToolTip(QStringLiteral("Retornar (Esc)"));

    connect(ui.eCEP, &QLineEdit::textEdited, this, [this] { Formatar(ui.eCEP, TFormato::CEP); });
    connect(ui.eData, &QLineEdit::textEdited, this, [this] { Formatar(ui.eData, TFormato::Dt); });
    connect(ui.eNascimento, &QLineEdit::textEdited, this, [this] { Formatar(ui.eNascimento, TFormato::Dt); });
    connect(ui.eValor, &QLineEdit::textEdited, this, [this] { Formatar(ui.eValor, TFormato::Valor); });

    for (QLineEdit* edit : WatchedFields())
        edit->installEventFilter(this);
}

QList<QLineEdit*> TFrmComplemento::WatchedFields() const {
    return {ui.eComp, ui.eBanco, ui.eAgencia, ui.eConta, ui.eCheque, ui.eQuantidade, ui.eData, ui.eDDD, ui.eFone};
}

TFrmComplemento::~TFrmComplemento() {
    // Focus leaving while the window is torn down is no operator leaving a field.
    for (QLineEdit* edit : WatchedFields())
        edit->removeEventFilter(this);
}

void TFrmComplemento::done(int r) {
    m_closing = true;
    TVeiledDialog::done(r);
}

bool TFrmComplemento::eventFilter(QObject* watched, QEvent* event) {
    // Tab and Enter walk the cheque fields (skipping the computed digits) and the phone fields in a
    // cycle. The press is swallowed so neither the normal tab order nor the dialog sees it; the focus
    // moves when the key is released.
    static const QHash<QString, QString> next{
        {"eComp", "eBanco"},   {"eBanco", "eAgencia"},     {"eAgencia", "eConta"},
        {"eConta", "eCheque"}, {"eCheque", "eQuantidade"}, {"eQuantidade", "eData"},
        {"eData", "eComp"},    {"eDDD", "eFone"},          {"eFone", "eDDD"},
    };
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (event->type() == QEvent::KeyRelease)
                if (auto* target = findChild<QLineEdit*>(next.value(watched->objectName())))
                    target->setFocus(Qt::TabFocusReason);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && IsLeaveReason(static_cast<QFocusEvent*>(event)->reason())) {
        FieldLeft(watched);
    }
    return TVeiledDialog::eventFilter(watched, event);
}

void TFrmComplemento::FieldLeft(QObject* field) {
    // Neither the way back into the bank field nor the window closing is a leaving by the operator.
    if (m_returningToBank || m_closing)
        return;
    // Raised from an event handler, an error would have nowhere to go: the operator reads it instead,
    // and the window stays as it is.
    try {
        if (field == ui.eBanco)
            eBancoExit();
        else if (field == ui.eAgencia)
            eAgenciaExit();
        else if (field == ui.eConta)
            eContaExit();
        else if (field == ui.eCheque)
            eChequeExit();
    } catch (...) {
        ShowFailure(this, FailureText());
    }
}

void TFrmComplemento::eBancoExit() {
    ui.eBanco->setText(PadBankCode(ui.eBanco->text()));
    if (!VerificarBanco(ui.eBanco->text()))
        ReturnFocusToBank();
}

bool TFrmComplemento::VerificarBanco(const QString& code) {
    // A name shown for an earlier code must not stay beside this one, also when the lookup fails.
    ui.lbDescricaoBanco->clear();
    const BankCheck bank = VerifyBankCode(code, m_bancoLogado);
    ui.lbDescricaoBanco->setText(bank.Name);
    if (bank.Accepted)
        return true;
    ShowAlert(this, kBancoNaoCadastrado, AlertKind::Error);
    return false;
}

void TFrmComplemento::ReturnFocusToBank() {
    // After the focus change under way has finished, or it would win over this one.
    QTimer::singleShot(0, this, [this] {
        m_returningToBank = true;
        ui.eBanco->setFocus(Qt::OtherFocusReason);
        m_returningToBank = false;
    });
}

// Each field shows its filled number before its digits are worked out: a number the digits refuse stays
// in view, filled, while the operator reads why.
void TFrmComplemento::eAgenciaExit() {
    ui.eAgencia->setText(PadBranch(ui.eAgencia->text()));
    ui.eDV->setText(BranchCheckDigit(ui.eAgencia->text(), ui.eBanco->text()));
    ui.eC1->setText(C1CheckDigit(ui.eComp->text(), ui.eBanco->text(), ui.eAgencia->text()));
}

void TFrmComplemento::eContaExit() {
    ui.eConta->setText(PadAccount(ui.eConta->text()));
    ui.eC2->setText(C2CheckDigit(ui.eConta->text()));
}

void TFrmComplemento::eChequeExit() {
    ui.eCheque->setText(PadChequeNumber(ui.eCheque->text()));
    ui.eC3->setText(C3CheckDigit(ui.eCheque->text()));
}

void TFrmComplemento::showEvent(QShowEvent* event) {
    TVeiledDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The first field of the first group shown (the bank code, not the compensation code, in the
    // cheque group), then the switches of the option rows shown.
    const std::pair<QWidget*, QWidget*> firsts[] = {
        {ui.lyDadosCheque, ui.eBanco}, {ui.lyDadosValor, ui.eValor},  {ui.lyDadosCEP, ui.eCEP},
        {ui.lyDadosFone, ui.eDDD},     {ui.lyDadosEMail, ui.eEmail},  {ui.lyDadosNascimento, ui.eNascimento},
        {ui.lyDadosRazao, ui.eRazao},  {ui.lyDadosScore, ui.cbScore},
    };
    for (const auto& [group, field] : firsts) {
        if (!group->isHidden()) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (ui.lyDadosExibir->isHidden())
        return;
    for (const TFrmComplementoUi::OptionRow& option : ui.options) {
        if (!option.row->isHidden()) {
            option.toggle->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

ComplementFields TFrmComplemento::Fields() const {
    ComplementFields f;
    f.eComp = ui.eComp->text();
    f.eBanco = ui.eBanco->text();
    f.lbDescricaoBanco = ui.lbDescricaoBanco->text();
    f.eAgencia = ui.eAgencia->text();
    f.eDV = ui.eDV->text();
    f.eC1 = ui.eC1->text();
    f.eConta = ui.eConta->text();
    f.eC2 = ui.eC2->text();
    f.eCheque = ui.eCheque->text();
    f.eC3 = ui.eC3->text();
    f.eQuantidade = ui.eQuantidade->text();
    f.eData = ui.eData->text();
    f.eValor = ui.eValor->text();
    f.eCEP = ui.eCEP->text();
    f.eDDD = ui.eDDD->text();
    f.eFone = ui.eFone->text();
    f.eEmail = ui.eEmail->text();
    f.eNascimento = ui.eNascimento->text();
    f.eRazao = ui.eRazao->text();
    f.cbScore = ui.cbScore->count() > 0 ? ui.cbScore->currentText() : QString();
    f.swQuadroSocial = ui.swQuadroSocial->isChecked();
    f.swQuadroSocialRestr = ui.swQuadroSocialRestr->isChecked();
    f.swParticipacao = ui.swParticipacao->isChecked();
    f.swParticipacaoRestr = ui.swParticipacaoRestr->isChecked();
    f.swDecisao = ui.swDecisao->isChecked();
    f.swFaturamento = ui.swFaturamento->isChecked();
    f.swLinhaCredito = ui.swLinhaCredito->isChecked();
    f.swAnvisa = ui.swAnvisa->isChecked();
    f.swMesmoEndereco = ui.swMesmoEndereco->isChecked();
    f.swFolhaCheque = ui.swFolhaCheque->isChecked();
    return f;
}

void TFrmComplemento::SetFields(const ComplementFields& f) {
    ui.eComp->setText(f.eComp);
    ui.eBanco->setText(f.eBanco);
    ui.lbDescricaoBanco->setText(f.lbDescricaoBanco);
    ui.eAgencia->setText(f.eAgencia);
    ui.eDV->setText(f.eDV);
    ui.eC1->setText(f.eC1);
    ui.eConta->setText(f.eConta);
    ui.eC2->setText(f.eC2);
    ui.eCheque->setText(f.eCheque);
    ui.eC3->setText(f.eC3);
    ui.eQuantidade->setText(f.eQuantidade);
    ui.eData->setText(f.eData);
    ui.eValor->setText(f.eValor);
    ui.eCEP->setText(f.eCEP);
    ui.eDDD->setText(f.eDDD);
    ui.eFone->setText(f.eFone);
    ui.eEmail->setText(f.eEmail);
    ui.eNascimento->setText(f.eNascimento);
    ui.eRazao->setText(f.eRazao);
    const int item = ui.cbScore->findText(f.cbScore);
    if (item >= 0)
        ui.cbScore->setCurrentIndex(item);
    ui.swQuadroSocial->setChecked(f.swQuadroSocial);
    ui.swQuadroSocialRestr->setChecked(f.swQuadroSocialRestr);
    ui.swParticipacao->setChecked(f.swParticipacao);
    ui.swParticipacaoRestr->setChecked(f.swParticipacaoRestr);
    ui.swDecisao->setChecked(f.swDecisao);
    ui.swFaturamento->setChecked(f.swFaturamento);
    ui.swLinhaCredito->setChecked(f.swLinhaCredito);
    ui.swAnvisa->setChecked(f.swAnvisa);
    ui.swMesmoEndereco->setChecked(f.swMesmoEndereco);
    ui.swFolhaCheque->setChecked(f.swFolhaCheque);
}

bool TFrmComplemento::Execute() {
    m_closing = false;
    setResult(0);
    return exec() == 1;
}

void TFrmComplemento::Rectangle9Click() {
    done(1);
}

void TFrmComplemento::Image1Click() {
    done(0);
}

void InstallComplementoWindow() {
    static ScopedComplementFactory installed(
        [](QObject* owner, const ComplementWindowRequest& request, ComplementData& data) {
            TFrmComplemento window(DialogOwner(owner), request.wOpcoes, request.BancoLogado);
            return DriveComplementWindow(window, request, data);
        });
}

void InstallDialogWindows() {
    InstallConfirmarWindow();
    InstallComplementoWindow();
}

} // namespace scpc
