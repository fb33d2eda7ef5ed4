#include "views/View.Complemento.h"

#include "controller/Controller.Tools.h"
#include "controller/FormatSettings.h"
#include "controller/ScpcError.h"
#include "views/ClickRect.h"
#include "views/Formatar.h"
#include "views/View.Confirmar.h"
#include "views/View.uSerasa.Ui.h"
#include "workflow/ChequeEntry.h"
#include "workflow/Dialogs.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <iterator>
#include <tuple>

namespace scpc {

namespace {

const QColor kFieldBox(0xF2, 0xF2, 0xF2);
const QString kDarkBlue = QStringLiteral("#0D2A6B");

// The characters each field admits while typing ("" admits any).
const QString kDigits = QStringLiteral("0-9");
const QString kDateChars = QStringLiteral("0-9/");
const QString kAmountChars = QStringLiteral("0-9,.");
const QString kPostcodeChars = QStringLiteral("0-9.\\-");
const QString kPhoneChars = QStringLiteral("0-9 \\-");

struct Option {
    const char* name;
    const char16_t* label;
    const char16_t* token;
    TSwitch* TFrmComplemento::*field;
};

const Option kOptions[] = {
    {"swQuadroSocial", u"Quadro Social", u";X_QuadroSocial", &TFrmComplemento::swQuadroSocial},
    {"swQuadroSocialRestr", u"Quadro Social com Restrição", u";XR_QuadroSocialRestr",
     &TFrmComplemento::swQuadroSocialRestr},
    {"swParticipacao", u"Participação", u";X_Participação", &TFrmComplemento::swParticipacao},
    {"swParticipacaoRestr", u"Participação com Restrição", u";XR_ParticipaçãoRestr",
     &TFrmComplemento::swParticipacaoRestr},
    {"swDecisao", u"Decisão", u";X_Decisão", &TFrmComplemento::swDecisao},
    {"swFaturamento", u"Faturamento Presumido", u";X_Faturamento", &TFrmComplemento::swFaturamento},
    {"swLinhaCredito", u"Linha de Crédito", u";X_LinhaCrédito", &TFrmComplemento::swLinhaCredito},
    {"swAnvisa", u"Anvisa", u";X_Anvisa", &TFrmComplemento::swAnvisa},
    {"swMesmoEndereco", u"Empresa no Mesmo Endereço", u";X_MesmoEndereço", &TFrmComplemento::swMesmoEndereco},
    {"swFolhaCheque", u"Folha de Cheque", u";X_FolhaCheque", &TFrmComplemento::swFolhaCheque},
};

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

QLabel* MakeLabel(QWidget* parent, const QString& text, const QFont& font, const QString& colour = {}) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxLength, const QString& admitted, bool readOnly = false) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    if (!admitted.isEmpty())
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[%1]*").arg(admitted)), edit));
    edit->setReadOnly(readOnly);
    edit->setFrame(false);
    edit->setFont(Roboto(14));
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: #6A6A6A; }"));
    return edit;
}

// A field with its label above it, in a light grey box. width 0 takes the rest of the row.
QWidget* LabelledBox(QWidget* parent, const QString& caption, QWidget* content, QLabel** captionLabel = nullptr) {
    auto* cell = new QWidget(parent);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel* label = MakeLabel(cell, caption, Roboto(14, QFont::Bold), QStringLiteral("#333333"));
    column->addWidget(label);
    auto* box = new TClickRect(cell);
    box->setFill(kFieldBox);
    box->setCornerRadius(5);
    box->setShadow(QColor(0, 0, 0, 45), 8, QPointF(0, 1));
    box->setFixedHeight(32);
    auto* inner = new QHBoxLayout(box);
    inner->setContentsMargins(6, 0, 6, 0);
    content->setParent(box);
    inner->addWidget(content);
    column->addWidget(box);
    if (captionLabel)
        *captionLabel = label;
    return cell;
}

void AddCell(QHBoxLayout* row, QWidget* cell, int width) {
    if (width > 0) {
        cell->setFixedWidth(width);
        row->addWidget(cell);
    } else {
        row->addWidget(cell, 1);
    }
}

QHBoxLayout* Row(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    column->addLayout(row);
    return row;
}

QWidget* Group(QWidget* card, const char* name, QVBoxLayout** column) {
    auto* group = new QWidget(card);
    group->setObjectName(QLatin1String(name));
    auto* inner = new QVBoxLayout(group);
    inner->setContentsMargins(15, 4, 15, 4);
    inner->setSpacing(4);
    *column = inner;
    return group;
}

bool IsLeaveReason(Qt::FocusReason reason) {
    // The window losing the keyboard (an alert, another program) is no leaving of the field.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

TFrmComplemento::TFrmComplemento(QWidget* AOwner, const QString& wOpcoes, const QString& BancoLogado)
    : TVeiledDialog(AOwner, 0.3, kCardWidth), m_wOpcoes(wOpcoes), m_bancoLogado(BancoLogado) {
    setObjectName(QStringLiteral("FrmComplemento"));
    BuildGroups();
    SizeForRequest();
    ConnectHandlers();
}

void TFrmComplemento::BuildGroups() {
    TClickRect* rctModal = Card();
    QVBoxLayout* card = CardColumn();
    lySair = MakeDialogTopBar(rctModal, "lySair", &Image1);
    card->addWidget(lySair);

    QVBoxLayout* column = nullptr;
    lyDadosCheque = Group(rctModal, "lyDadosCheque", &column);
    QLabel* title = MakeLabel(lyDadosCheque, QStringLiteral("Inserir Cheque "), Roboto(24, QFont::Bold), "#222222");
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* line = new QWidget(lyDadosCheque);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #C0C0C0;"));
    column->addWidget(line);
    eComp = MakeEdit(lyDadosCheque, "eComp", 3, kDigits);
    eComp->setText(QStringLiteral("018"));
    eBanco = MakeEdit(lyDadosCheque, "eBanco", 3, kDigits);
    lbDescricaoBanco = MakeLabel(lyDadosCheque, QString(), Roboto(14), QStringLiteral("#6A6A6A"));
    lbDescricaoBanco->setObjectName(QStringLiteral("lbDescricaoBanco"));
    QHBoxLayout* row = Row(column);
    AddCell(row, LabelledBox(lyDadosCheque, QStringLiteral("Comp"), eComp), 60);
    AddCell(row, LabelledBox(lyDadosCheque, QStringLiteral("Banco"), eBanco), 60);
    AddCell(row, LabelledBox(lyDadosCheque, QStringLiteral("Nome do Banco"), lbDescricaoBanco), 0);
    eAgencia = MakeEdit(lyDadosCheque, "eAgencia", 4, kDigits);
    eDV = MakeEdit(lyDadosCheque, "eDV", 1, kDigits, true);
    eC1 = MakeEdit(lyDadosCheque, "eC1", 1, kDigits, true);
    eConta = MakeEdit(lyDadosCheque, "eConta", 10, kDigits);
    eC2 = MakeEdit(lyDadosCheque, "eC2", 1, kDigits, true);
    row = Row(column);
    AddCell(row, LabelledBox(lyDadosCheque, QStringLiteral("Agència"), eAgencia), 70);
    AddCell(row, LabelledBox(lyDadosCheque, QStringLiteral("DV"), eDV), 36);
    AddCell(row, LabelledBox(lyDadosCheque, QStringLiteral("C1"), eC1), 36);
    AddCell(row, LabelledBox(lyDadosCheque, QStringLiteral("Conta"), eConta), 0);
    AddCell(row, LabelledBox(lyDadosCheque, QStringLiteral("C2"), eC2), 36);
    eCheque = MakeEdit(lyDadosCheque, "eCheque", 6, kDigits);
    eC3 = MakeEdit(lyDadosCheque, "eC3", 1, kDigits, true);
    eQuantidade = MakeEdit(lyDadosCheque, "eQuantidade", 3, kDigits);
    eQuantidade->setText(QStringLiteral("1"));
    eData = MakeEdit(lyDadosCheque, "eData", 10, kDateChars);
    row = Row(column);
    AddCell(row, LabelledBox(lyDadosCheque, QStringLiteral("Cheque"), eCheque), 0);
    AddCell(row, LabelledBox(lyDadosCheque, QStringLiteral("C3"), eC3), 36);
    AddCell(row, LabelledBox(lyDadosCheque, QStringLiteral("Quantidade"), eQuantidade), 90);
    AddCell(row, LabelledBox(lyDadosCheque, QStringLiteral("Data"), eData), 110);
    QLabel* chequeNote = MakeLabel(lyDadosCheque,
                                   QStringLiteral("Os dados do cheque não são obrigatórios, porém, se mais completa, além "
                                                  "de já informados, a consulta irá cadastrar os dados do cheque no "
                                                  "cadastro do cliente."),
                                   Roboto(12), kDarkBlue);
    chequeNote->setWordWrap(true);
    column->addWidget(chequeNote);
    column->addStretch(1);
    card->addWidget(lyDadosCheque);

    const auto single = [&](const char* group, const char* name, const QString& caption, int maxLength,
                            const QString& admitted, QLabel** captionLabel = nullptr) {
        QVBoxLayout* inner = nullptr;
        QWidget* layout = Group(rctModal, group, &inner);
        QLineEdit* edit = MakeEdit(layout, name, maxLength, admitted);
        inner->addWidget(LabelledBox(layout, caption, edit, captionLabel));
        inner->addStretch(1);
        card->addWidget(layout);
        return std::pair{layout, edit};
    };
    std::tie(lyDadosValor, eValor) = single("lyDadosValor", "eValor", QStringLiteral("Valor"), 12, kAmountChars);
    std::tie(lyDadosCEP, eCEP) = single("lyDadosCEP", "eCEP", QStringLiteral("CEP"), 10, kPostcodeChars);

    lyDadosFone = Group(rctModal, "lyDadosFone", &column);
    eDDD = MakeEdit(lyDadosFone, "eDDD", 2, kDigits);
    eFone = MakeEdit(lyDadosFone, "eFone", 10, kPhoneChars);
    row = Row(column);
    AddCell(row, LabelledBox(lyDadosFone, QStringLiteral("DDD"), eDDD), 60);
    AddCell(row, LabelledBox(lyDadosFone, QStringLiteral("Telefone"), eFone), 0);
    column->addStretch(1);
    card->addWidget(lyDadosFone);

    std::tie(lyDadosEMail, eEmail) =
        single("lyDadosEMail", "eEmail", QStringLiteral("e-Mail do consulente (Não Obrigatório)"), 50, QString());
    std::tie(lyDadosNascimento, eNascimento) =
        single("lyDadosNascimento", "eNascimento", QStringLiteral("Nascimento"), 10, kDateChars);
    std::tie(lyDadosRazao, eRazao) =
        single("lyDadosRazao", "eRazao", QStringLiteral("Razão Social (Obrigatório)"), 50, QString(), &lbRazao);
    lbRazao->setObjectName(QStringLiteral("lbRazao"));

    lyDadosScore = Group(rctModal, "lyDadosScore", &column);
    cbScore = new QComboBox(lyDadosScore);
    cbScore->setObjectName(QStringLiteral("cbScore"));
    cbScore->setFont(Roboto(14));
    cbScore->setFrame(false);
    cbScore->setStyleSheet(QStringLiteral(
        "QComboBox { background: #F2F2F2; color: #6A6A6A; border: none; padding-left: 2px; }"
        "QComboBox::drop-down { border: none; width: 22px; }"
        "QComboBox::down-arrow { image: url(:/icons/chevron-down.svg); width: 12px; height: 12px; }"
        "QComboBox QAbstractItemView { background: white; color: #333333; selection-background-color: #C3E6F9; "
        "selection-color: #1C6EC6; }"));
    auto* faded = new QGraphicsOpacityEffect(cbScore);
    faded->setOpacity(0.7);
    cbScore->setGraphicsEffect(faded);
    column->addWidget(LabelledBox(lyDadosScore, QStringLiteral("Score"), cbScore));
    column->addStretch(1);
    card->addWidget(lyDadosScore);

    lyDadosExibir = new QWidget(rctModal);
    lyDadosExibir->setObjectName(QStringLiteral("lyDadosExibir"));
    auto* options = new QVBoxLayout(lyDadosExibir);
    options->setContentsMargins(15, 0, 15, 0);
    options->setSpacing(0);
    for (const Option& option : kOptions) {
        auto* optionRow = new QWidget(lyDadosExibir);
        optionRow->setObjectName(QStringLiteral("ly") + QLatin1String(option.name).mid(2));
        optionRow->setFixedHeight(kOptionRowHeight);
        auto* line = new QHBoxLayout(optionRow);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(MakeLabel(optionRow, Text(option.label), Roboto(14), QStringLiteral("#333333")), 1);
        auto* toggle = new TSwitch(optionRow);
        toggle->setObjectName(QLatin1String(option.name));
        line->addWidget(toggle);
        this->*option.field = toggle;
        m_optionRows.append(optionRow);
        m_switches.append(toggle);
        options->addWidget(optionRow);
    }
    QLabel* optionsNote = MakeLabel(lyDadosExibir,
                                    QStringLiteral("Os complementos das consultas podem gerar tarifas adicionais."),
                                    Roboto(13), kDarkBlue);
    optionsNote->setObjectName(QStringLiteral("lbTarifasAdicionais"));
    optionsNote->setFixedHeight(kOptionsHeight - int(std::size(kOptions)) * kOptionRowHeight);
    options->addWidget(optionsNote);
    card->addWidget(lyDadosExibir);

    card->addStretch(1);
    Rectangle22 = MakeDialogButton(rctModal, "Rectangle22", QStringLiteral("Retornar"),
                                   QStringLiteral(":/icons/retornar.svg"));
    Rectangle9 = MakeDialogButton(rctModal, "Rectangle9", QStringLiteral("Prosseguir"),
                                  QStringLiteral(":/icons/confirmar.svg"));
    lyBotao = MakeDialogBottomBar(rctModal, "lyBotao", Rectangle22, Rectangle9);
    card->addWidget(lyBotao);
}

void TFrmComplemento::SizeForRequest() {
    const auto has = [this](const char16_t* token) { return m_wOpcoes.contains(Text(token)); };
    const QList<QWidget*> groups{lyDadosCheque, lyDadosValor,      lyDadosCEP,   lyDadosFone, lyDadosEMail,
                                 lyDadosNascimento, lyDadosRazao, lyDadosScore, lyDadosExibir};
    for (QWidget* group : groups)
        group->setVisible(false);

    int height = kBarsHeight;
    const auto show = [&height](QWidget* group, int groupHeight) {
        group->setFixedHeight(qMax(0, groupHeight));
        group->setVisible(true);
        height += groupHeight;
    };
    const std::pair<QWidget*, const char16_t*> fieldGroups[] = {
        {lyDadosCheque, u";DadosCheque"}, {lyDadosValor, u";Valor"},           {lyDadosCEP, u";CEP"},
        {lyDadosFone, u";Fone"},          {lyDadosEMail, u";e-Mail"},          {lyDadosNascimento, u";Nascimento"},
    };
    for (const auto& [group, token] : fieldGroups)
        if (has(token))
            show(group, HeightAfter(m_wOpcoes, Text(token)));

    if (has(u";Razão")) {
        show(lyDadosRazao, HeightAfter(m_wOpcoes, Text(u";Razão")));
    } else if (has(u";Nome")) {
        show(lyDadosRazao, HeightAfter(m_wOpcoes, Text(u";Nome")));
        lbRazao->setText(QStringLiteral("Nome do Cliente (Não obrigatório)"));
    }

    if (has(u";Score")) {
        // The score token is ";Score" + its option digit + "-" + the height.
        const QString token = QStringLiteral(";Score");
        show(lyDadosScore, HeightAt(m_wOpcoes, m_wOpcoes.indexOf(token) + token.size() + 2, QStringLiteral("Score")));
        cbScore->clear();
        for (const auto& [scoreToken, item] : kScoreItems)
            if (has(scoreToken))
                cbScore->addItem(Text(item));
        cbScore->setCurrentIndex(cbScore->count() > 0 ? 0 : -1);
    }

    if (has(u";X_") || has(u";XR_")) {
        int options = kOptionsHeight;
        for (qsizetype i = 0; i < m_optionRows.size(); ++i) {
            const bool present = has(kOptions[i].token);
            m_optionRows[i]->setVisible(present);
            if (!present)
                options -= kOptionRowHeight;
        }
        show(lyDadosExibir, options);
    }
    Card()->setFixedHeight(height);
}

void TFrmComplemento::ConnectHandlers() {
    connect(Rectangle9, &TClickRect::clicked, this, &TFrmComplemento::Rectangle9Click);
    connect(Rectangle22, &TClickRect::clicked, this, &TFrmComplemento::Image1Click);
    connect(Image1, &TClickRect::clicked, this, &TFrmComplemento::Image1Click);

    connect(eCEP, &QLineEdit::textEdited, this, [this] { Formatar(eCEP, TFormato::CEP); });
    connect(eData, &QLineEdit::textEdited, this, [this] { Formatar(eData, TFormato::Dt); });
    connect(eNascimento, &QLineEdit::textEdited, this, [this] { Formatar(eNascimento, TFormato::Dt); });
    connect(eValor, &QLineEdit::textEdited, this, [this] { Formatar(eValor, TFormato::Valor); });

    for (QLineEdit* edit : WatchedFields())
        edit->installEventFilter(this);
}

QList<QLineEdit*> TFrmComplemento::WatchedFields() const {
    return {eComp, eBanco, eAgencia, eConta, eCheque, eQuantidade, eData, eDDD, eFone};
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
        {"eComp", "eBanco"},    {"eBanco", "eAgencia"},   {"eAgencia", "eConta"}, {"eConta", "eCheque"},
        {"eCheque", "eQuantidade"}, {"eQuantidade", "eData"}, {"eData", "eComp"}, {"eDDD", "eFone"},
        {"eFone", "eDDD"},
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
        if (field == eBanco)
            eBancoExit();
        else if (field == eAgencia)
            eAgenciaExit();
        else if (field == eConta)
            eContaExit();
        else if (field == eCheque)
            eChequeExit();
    } catch (const ScpcError& e) {
        ShowAlert(this, e.message(), QStringLiteral("error"));
    }
}

void TFrmComplemento::eBancoExit() {
    eBanco->setText(PadBankCode(eBanco->text()));
    if (!VerificarBanco(eBanco->text()))
        ReturnFocusToBank();
}

bool TFrmComplemento::VerificarBanco(const QString& code) {
    // A name shown for an earlier code must not stay beside this one, also when the lookup fails.
    lbDescricaoBanco->clear();
    const BankCheck bank = VerifyBankCode(code, m_bancoLogado);
    lbDescricaoBanco->setText(bank.Name);
    if (bank.Accepted)
        return true;
    ShowAlert(this, kBancoNaoCadastrado, QStringLiteral("error"));
    return false;
}

void TFrmComplemento::ReturnFocusToBank() {
    // After the focus change under way has finished, or it would win over this one.
    QTimer::singleShot(0, this, [this] {
        m_returningToBank = true;
        eBanco->setFocus(Qt::OtherFocusReason);
        m_returningToBank = false;
    });
}

// Each field shows its filled number before its digits are worked out: a number the digits refuse stays
// in view, filled, while the operator reads why.
void TFrmComplemento::eAgenciaExit() {
    eAgencia->setText(PadBranch(eAgencia->text()));
    eDV->setText(BranchCheckDigit(eAgencia->text(), eBanco->text()));
    eC1->setText(C1CheckDigit(eComp->text(), eBanco->text(), eAgencia->text()));
}

void TFrmComplemento::eContaExit() {
    eConta->setText(PadAccount(eConta->text()));
    eC2->setText(C2CheckDigit(eConta->text()));
}

void TFrmComplemento::eChequeExit() {
    eCheque->setText(PadChequeNumber(eCheque->text()));
    eC3->setText(C3CheckDigit(eCheque->text()));
}

void TFrmComplemento::showEvent(QShowEvent* event) {
    TVeiledDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The first field of the first group shown (the bank code, not the compensation code, in the
    // cheque group), then the switches of the option rows shown.
    const std::pair<QWidget*, QWidget*> firsts[] = {
        {lyDadosCheque, eBanco}, {lyDadosValor, eValor},           {lyDadosCEP, eCEP},
        {lyDadosFone, eDDD},     {lyDadosEMail, eEmail},           {lyDadosNascimento, eNascimento},
        {lyDadosRazao, eRazao},  {lyDadosScore, cbScore},
    };
    for (const auto& [group, field] : firsts) {
        if (!group->isHidden()) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (lyDadosExibir->isHidden())
        return;
    for (qsizetype i = 0; i < m_optionRows.size(); ++i) {
        if (!m_optionRows[i]->isHidden()) {
            m_switches[i]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

ComplementFields TFrmComplemento::Fields() const {
    ComplementFields f;
    f.eComp = eComp->text();
    f.eBanco = eBanco->text();
    f.lbDescricaoBanco = lbDescricaoBanco->text();
    f.eAgencia = eAgencia->text();
    f.eDV = eDV->text();
    f.eC1 = eC1->text();
    f.eConta = eConta->text();
    f.eC2 = eC2->text();
    f.eCheque = eCheque->text();
    f.eC3 = eC3->text();
    f.eQuantidade = eQuantidade->text();
    f.eData = eData->text();
    f.eValor = eValor->text();
    f.eCEP = eCEP->text();
    f.eDDD = eDDD->text();
    f.eFone = eFone->text();
    f.eEmail = eEmail->text();
    f.eNascimento = eNascimento->text();
    f.eRazao = eRazao->text();
    f.cbScore = cbScore->count() > 0 ? cbScore->currentText() : QString();
    f.swQuadroSocial = swQuadroSocial->isChecked();
    f.swQuadroSocialRestr = swQuadroSocialRestr->isChecked();
    f.swParticipacao = swParticipacao->isChecked();
    f.swParticipacaoRestr = swParticipacaoRestr->isChecked();
    f.swDecisao = swDecisao->isChecked();
    f.swFaturamento = swFaturamento->isChecked();
    f.swLinhaCredito = swLinhaCredito->isChecked();
    f.swAnvisa = swAnvisa->isChecked();
    f.swMesmoEndereco = swMesmoEndereco->isChecked();
    f.swFolhaCheque = swFolhaCheque->isChecked();
    return f;
}

void TFrmComplemento::SetFields(const ComplementFields& f) {
    eComp->setText(f.eComp);
    eBanco->setText(f.eBanco);
    lbDescricaoBanco->setText(f.lbDescricaoBanco);
    eAgencia->setText(f.eAgencia);
    eDV->setText(f.eDV);
    eC1->setText(f.eC1);
    eConta->setText(f.eConta);
    eC2->setText(f.eC2);
    eCheque->setText(f.eCheque);
    eC3->setText(f.eC3);
    eQuantidade->setText(f.eQuantidade);
    eData->setText(f.eData);
    eValor->setText(f.eValor);
    eCEP->setText(f.eCEP);
    eDDD->setText(f.eDDD);
    eFone->setText(f.eFone);
    eEmail->setText(f.eEmail);
    eNascimento->setText(f.eNascimento);
    eRazao->setText(f.eRazao);
    const int item = cbScore->findText(f.cbScore);
    if (item >= 0)
        cbScore->setCurrentIndex(item);
    swQuadroSocial->setChecked(f.swQuadroSocial);
    swQuadroSocialRestr->setChecked(f.swQuadroSocialRestr);
    swParticipacao->setChecked(f.swParticipacao);
    swParticipacaoRestr->setChecked(f.swParticipacaoRestr);
    swDecisao->setChecked(f.swDecisao);
    swFaturamento->setChecked(f.swFaturamento);
    swLinhaCredito->setChecked(f.swLinhaCredito);
    swAnvisa->setChecked(f.swAnvisa);
    swMesmoEndereco->setChecked(f.swMesmoEndereco);
    swFolhaCheque->setChecked(f.swFolhaCheque);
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
