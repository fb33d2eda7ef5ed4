/*
 * Builds the controls of a dialog card that collects extra data for a query: cheque, amount,
 * postcode, phone, e-mail, birth date, company name, score and report options. The helpers make
 * the labels, edits and boxed fields, and setupUi stacks the groups in one column between a top
 * bar and a row of two buttons. It leaves the controls in the object's members and the option rows
 * in a list with their tokens. No group is hidden and no button is connected here.
 */
#include "views/View.Complemento.Ui.h"

#include "views/ClickRect.h"
#include "views/View.DialogParts.h"
#include "views/View.uSerasa.Ui.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <iterator>
#include <tuple>

namespace scpc {

namespace {

// The score box repeats this colour as #F2F2F2 in its style sheet, so the two change together.
const QColor kFieldBox(0xF2, 0xF2, 0xF2);
const QString kDarkBlue = QStringLiteral("#0D2A6B");

// The characters each field admits while typing ("" admits any).
const QString kDigits = QStringLiteral("0-9");
const QString kDateChars = QStringLiteral("0-9/");
const QString kAmountChars = QStringLiteral("0-9,.");
// These strings are placed inside a character class, where a bare hyphen can mean a range; the
// escape keeps it a plain character.
const QString kPostcodeChars = QStringLiteral("0-9.\\-");
const QString kPhoneChars = QStringLiteral("0-9 \\-");

// The report options top to bottom: switch, caption and the request token that shows the row.
struct OptionEntry {
    const char* name;
    const char16_t* label;
    const char16_t* token;
    // A pointer to member lets one loop fill the separately named switch members.
    TSwitch* TFrmComplementoUi::*field;
};

// The array order is the order on screen. No token is contained in another: ";X_QuadroSocial" does
// not occur in ";XR_QuadroSocialRestr", because the prefixes differ. Each new entry also takes one
// row height away from the note below the options.
const OptionEntry kOptionEntries[] = {
    {"swQuadroSocial", u"Quadro Social", u";X_QuadroSocial", &TFrmComplementoUi::swQuadroSocial},
    {"swQuadroSocialRestr", u"Quadro Social com Restrição", u";XR_QuadroSocialRestr",
     &TFrmComplementoUi::swQuadroSocialRestr},
    {"swParticipacao", u"Participação", u";X_Participação", &TFrmComplementoUi::swParticipacao},
    {"swParticipacaoRestr", u"Participação com Restrição", u";XR_ParticipaçãoRestr",
     &TFrmComplementoUi::swParticipacaoRestr},
    {"swDecisao", u"Decisão", u";X_Decisão", &TFrmComplementoUi::swDecisao},
    {"swFaturamento", u"Faturamento Presumido", u";X_Faturamento", &TFrmComplementoUi::swFaturamento},
    {"swLinhaCredito", u"Linha de Crédito", u";X_LinhaCrédito", &TFrmComplementoUi::swLinhaCredito},
    {"swAnvisa", u"Anvisa", u";X_Anvisa", &TFrmComplementoUi::swAnvisa},
    {"swMesmoEndereco", u"Empresa no Mesmo Endereço", u";X_MesmoEndereço", &TFrmComplementoUi::swMesmoEndereco},
    {"swFolhaCheque", u"Folha de Cheque", u";X_FolhaCheque", &TFrmComplementoUi::swFolhaCheque},
};

QLabel* MakeLabel(QWidget* parent, const QString& text, const QFont& font, const QString& colour = {}) {
    auto* label = new QLabel(text, parent);
    // Plain text keeps a caption holding "<" or "&lt;" from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

// The validator limits which characters are typed, not their arrangement: with the date characters
// "99/99" and "///" both pass, and so does an empty field. It acts on the operator's input alone;
// setText bypasses it, though the maximum length still cuts the text. The edit owns its validator.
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
    // The caption is not the field's sibling, so Qt would not find it as its label. A label inside the
    // box (the bank's name) keeps its own text as its name.
    if (!qobject_cast<QLabel*>(content))
        content->setAccessibleName(caption);
    inner->addWidget(content);
    column->addWidget(box);
    // Only a caller that will change the caption later asks for the label.
    if (captionLabel)
        *captionLabel = label;
    return cell;
}

// A positive width is fixed, and 0 gives the cell what the others leave. In a row 400 pixels wide,
// cells of 60, 60 and 0 with two gaps of 8 leave 264 for the last.
void AddCell(QHBoxLayout* row, QWidget* cell, int width) {
    if (width > 0) {
        cell->setFixedWidth(width);
        row->addWidget(cell);
    } else {
        row->addWidget(cell, 1);
    }
}

// The row has no parent until addLayout hands it to the column, which then owns it.
QHBoxLayout* Row(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    column->addLayout(row);
    return row;
}

// Returns the group's widget and, through column, the layout its contents go into. setupUi reuses
// one column variable, so a group has to be filled before the next call replaces the pointer.
QWidget* Group(QWidget* card, const char* name, QVBoxLayout** column) {
    auto* group = new QWidget(card);
    group->setObjectName(QLatin1String(name));
    auto* inner = new QVBoxLayout(group);
    inner->setContentsMargins(15, 4, 15, 4);
    inner->setSpacing(4);
    *column = inner;
    return group;
}

} // namespace

void TFrmComplementoUi::setupUi(TClickRect* rctModal, QVBoxLayout* card) {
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
    // Unless set otherwise, Tab follows the order in which widgets are created, so the fields are
    // made in the order they are placed, left to right and row by row.
    eComp = MakeEdit(lyDadosCheque, "eComp", 3, kDigits);
    eComp->setText(QStringLiteral("018"));
    eBanco = MakeEdit(lyDadosCheque, "eBanco", 3, kDigits);
    // A label rather than an edit, as the operator does not type the name; it starts empty.
    lbDescricaoBanco = MakeLabel(lyDadosCheque, QString(), Roboto(14), QStringLiteral("#6A6A6A"));
    lbDescricaoBanco->setObjectName(QStringLiteral("lbDescricaoBanco"));
    QHBoxLayout* row = Row(column);
    AddCell(row, LabelledBox(lyDadosCheque, QStringLiteral("Comp"), eComp), 60);
    AddCell(row, LabelledBox(lyDadosCheque, QStringLiteral("Banco"), eBanco), 60);
    AddCell(row, LabelledBox(lyDadosCheque, QStringLiteral("Nome do Banco"), lbDescricaoBanco), 0);
    eAgencia = MakeEdit(lyDadosCheque, "eAgencia", 4, kDigits);
    // DV, C1, C2 and C3 are read-only: the operator can select and copy them, but only the program
    // can fill them, through setText.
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
    QLabel* chequeNote =
        MakeLabel(lyDadosCheque,
                  QStringLiteral("Os dados do cheque não são obrigatórios, porém, se mais completa, além "
                                 "de já informados, a consulta irá cadastrar os dados do cheque no "
                                 "cadastro do cliente."),
                  Roboto(12), kDarkBlue);
    // Without wrapping, the label would ask for the width of the whole text on one line.
    chequeNote->setWordWrap(true);
    column->addWidget(chequeNote);
    // Takes the spare height, so the fields stay together at the top of the group.
    column->addStretch(1);
    card->addWidget(lyDadosCheque);

    // Makes a group that holds a single field and returns both widgets, which std::tie unpacks
    // into their members. The group adds itself to the card, so the order of these calls is the
    // order on the card.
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
    // Ten characters hold a postcode with both separators, as in "12.345-678".
    std::tie(lyDadosCEP, eCEP) = single("lyDadosCEP", "eCEP", QStringLiteral("CEP"), 10, kPostcodeChars);

    lyDadosFone = Group(rctModal, "lyDadosFone", &column);
    eDDD = MakeEdit(lyDadosFone, "eDDD", 2, kDigits);
    // Ten characters are just enough for nine digits and a hyphen, as in "99999-9999".
    eFone = MakeEdit(lyDadosFone, "eFone", 10, kPhoneChars);
    row = Row(column);
    AddCell(row, LabelledBox(lyDadosFone, QStringLiteral("DDD"), eDDD), 60);
    AddCell(row, LabelledBox(lyDadosFone, QStringLiteral("Telefone"), eFone), 0);
    column->addStretch(1);
    card->addWidget(lyDadosFone);

    // The empty character set means no validator, so the length of 50 is the only limit.
    std::tie(lyDadosEMail, eEmail) =
        single("lyDadosEMail", "eEmail", QStringLiteral("e-Mail do consulente (Não Obrigatório)"), 50, QString());
    std::tie(lyDadosNascimento, eNascimento) =
        single("lyDadosNascimento", "eNascimento", QStringLiteral("Nascimento"), 10, kDateChars);
    std::tie(lyDadosRazao, eRazao) =
        single("lyDadosRazao", "eRazao", QStringLiteral("Razão Social (Obrigatório)"), 50, QString(), &lbRazao);
    lbRazao->setObjectName(QStringLiteral("lbRazao"));

    lyDadosScore = Group(rctModal, "lyDadosScore", &column);
    // Starts without items; the choices have to be added after setupUi.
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
    // The widget takes ownership of the effect and can hold only one: setting another deletes this
    // one.
    cbScore->setGraphicsEffect(faded);
    column->addWidget(LabelledBox(lyDadosScore, QStringLiteral("Score"), cbScore));
    column->addStretch(1);
    card->addWidget(lyDadosScore);

    lyDadosExibir = new QWidget(rctModal);
    lyDadosExibir->setObjectName(QStringLiteral("lyDadosExibir"));
    auto* rows = new QVBoxLayout(lyDadosExibir);
    rows->setContentsMargins(15, 0, 15, 0);
    rows->setSpacing(0);
    for (const OptionEntry& entry : kOptionEntries) {
        auto* optionRow = new QWidget(lyDadosExibir);
        // Swaps the two-letter prefix, so "swAnvisa" names its row "lyAnvisa". An entry's name
        // therefore has to begin with exactly two prefix letters.
        optionRow->setObjectName(QStringLiteral("ly") + QLatin1String(entry.name).mid(2));
        optionRow->setFixedHeight(kOptionRowHeight);
        auto* line = new QHBoxLayout(optionRow);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(MakeLabel(optionRow, QString::fromUtf16(entry.label), Roboto(14), QStringLiteral("#333333")),
                        1);
        auto* toggle = new TSwitch(optionRow);
        toggle->setObjectName(QLatin1String(entry.name));
        toggle->setAccessibleName(QString::fromUtf16(entry.label));
        line->addWidget(toggle);
        this->*entry.field = toggle;
        // Keeps the row beside its switch and token, so that a row can be found by its token. The
        // list is only appended to, so setupUi is meant to run once per object.
        options.append({optionRow, toggle, QString::fromUtf16(entry.token)});
        rows->addWidget(optionRow);
    }
    QLabel* optionsNote =
        MakeLabel(lyDadosExibir, QStringLiteral("Os complementos das consultas podem gerar tarifas adicionais."),
                  Roboto(13), kDarkBlue);
    optionsNote->setObjectName(QStringLiteral("lbTarifasAdicionais"));
    // The note gets what the ten rows leave of kOptionsHeight, which therefore has to be larger
    // than ten row heights. The cast keeps the subtraction signed.
    optionsNote->setFixedHeight(kOptionsHeight - int(std::size(kOptionEntries)) * kOptionRowHeight);
    rows->addWidget(optionsNote);
    card->addWidget(lyDadosExibir);

    // Absorbs the height the groups leave over, keeping the buttons at the bottom of the card.
    card->addStretch(1);
    Rectangle22 =
        MakeDialogButton(rctModal, "Rectangle22", QStringLiteral("Retornar"), QStringLiteral(":/icons/retornar.svg"));
    Rectangle9 =
        MakeDialogButton(rctModal, "Rectangle9", QStringLiteral("Prosseguir"), QStringLiteral(":/icons/confirmar.svg"));
    // Both buttons exist before the bar, which receives them as arguments.
    lyBotao = MakeDialogBottomBar(rctModal, "lyBotao", Rectangle22, Rectangle9);
    card->addWidget(lyBotao);
}

} // namespace scpc
