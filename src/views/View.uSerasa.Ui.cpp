/*
 * Builds the main window's widget tree on the form it is given and keeps a pointer to each named
 * control in TfrmSerasaUi; Qt's parent links own the widgets. setupUi registers the resources,
 * styles the form and splits it into a fixed left panel and a report area that takes the remaining
 * width. The left panel builds the page containers first, because the two page methods fill
 * widgets it has just created. Small factories in the unnamed namespace give repeated parts the
 * same look. No signals are connected here: TfrmSerasa does that once setupUi has returned and the
 * pointers are set.
 */
#include "views/View.uSerasa.Ui.h"

#include "htmlview/FindBar.h"
#include "htmlview/ReportView.h"
#include "views/View.DialogParts.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedLayout>
#include <QToolButton>

// Q_INIT_RESOURCE has to be called from the global namespace.
static void RegisterViewResources() {
    // The argument is the base name of the .qrc file, which Qt pastes into a function name, so
    // renaming that file means changing this word too.
    Q_INIT_RESOURCE(resources);
}

namespace scpc {

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kButtonFill(0xF0, 0xF0, 0xF0);
const QColor kButtonText(0x1C, 0x6E, 0xC6);
// Blank space at the left and right of the rows on a workflow page: in the 361-wide panel a field
// indented on both sides gets 361 - 30 - 30 = 301.
constexpr int kSideMargin = 30;
// Rows the type list opens with: few enough that it fits under its box on the smallest store screens.
constexpr int kTypeListRows = 8;

// Creates a child that its parent owns and deletes. The object name is what findChild and style
// sheet selectors go by, so a renamed control must be renamed there as well. Names must be
// Latin-1.
template <typename T> T* Named(QWidget* parent, const char* name) {
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font) {
    auto* label = Named<QLabel>(parent, name);
    label->setText(text);
    label->setFont(font);
    // Some labels get their text at run time, such as the store name. Plain text keeps a "<" or
    // "&" in it as typed, where Qt's automatic detection could take it for markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A translucent light panel behind a group of controls; the controls stay clickable through it.
TClickRect* MakeVeil(QWidget* parent, const char* name) {
    auto* veil = Named<TClickRect>(parent, name);
    veil->setFill(kWhite);
    veil->setOpacity(0.2);
    veil->setAttribute(Qt::WA_TransparentForMouseEvents);
    return veil;
}

// Lays `front` over `back`, both filling `host`.
void Overlay(QWidget* host, QWidget* back, QWidget* front) {
    // The stack becomes the layout of `host`, so `host` must not have a layout yet.
    auto* stack = new QStackedLayout(host);
    // By default a stacked layout shows just its current widget; StackAll keeps both visible.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(back);
    stack->addWidget(front);
    // The first widget added became the current one, and the current one lies on top. Without this
    // call `back` would cover `front`.
    stack->setCurrentWidget(front);
}

// A workflow page: its veil behind a column of controls; gives the veil and the column.
std::pair<TClickRect*, QVBoxLayout*> VeiledPage(QWidget* page, const char* veilName, int top, int bottom) {
    // Both page methods go through here, so the two pages share the same veil, inset and corner
    // radius and differ in the blank space above and below their column.
    TClickRect* veil = MakeVeil(page, veilName);
    veil->setCornerRadius(10);
    veil->setInset(QMargins(5, 5, 5, 5));
    auto* content = new QWidget(page);
    Overlay(page, veil, content);
    // NoMargins is typed for any box layout, so the cast relies on it handing back the very layout
    // it was given.
    auto* column = static_cast<QVBoxLayout*>(NoMargins(new QVBoxLayout(content)));
    // Has to follow NoMargins, which would set these margins back to zero.
    column->setContentsMargins(0, top, 0, bottom);
    return {veil, column};
}

// Adds `widget` to a column with blank space at its left and right.
void AddIndented(QBoxLayout* column, QWidget* widget, int left, int right, int stretch = 0) {
    // The row starts without a parent; adding it to the column at the end hands over its
    // ownership. A `stretch` above 0 lets the row take spare height, as the memo rows do.
    auto* row = NoMargins(new QHBoxLayout);
    row->addSpacing(left);
    row->addWidget(widget, 1);
    row->addSpacing(right);
    column->addLayout(row, stretch);
}

// A label's text as the name of the control under it, without the colon that ends it on screen.
QString CaptionOf(const QLabel* label) {
    // "Consultas Disponíveis:" gives "Consultas Disponíveis". One colon at most is cut, and a
    // caption without one comes back merely trimmed.
    QString caption = label->text().trimmed();
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption;
}

// The rounded white ground for an edit, list or memo. The caller adds the layout and the control;
// MarkFocusedBox later draws the focus ring on this box, not on the control inside.
TClickRect* MakeWhiteBox(QWidget* parent, const char* name) {
    auto* box = Named<TClickRect>(parent, name);
    box->setFill(kWhite);
    box->setCornerRadius(8);
    return box;
}

// Gives the two buttons at the foot of the entry page one size and look. At 150 wide, the pair and
// the row's side margins of 20 leave 361 - 300 - 40 = 21 between them.
TClickRect* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& icon) {
    auto* button = Named<TClickRect>(parent, name);
    button->setFixedSize(150, 55);
    button->setFill(kButtonFill);
    button->setCornerRadius(8);
    button->setShadow(QColor(0, 0, 0, 70), 14, QPointF(0, 3));
    button->setCursor(Qt::PointingHandCursor);
    button->setKeyboardButton(true);
    button->setIcon(icon, QSize(22, 22));
    button->addTextLine(text, Roboto(16, QFont::DemiBold), kButtonText);
    return button;
}

// A tall decision button: the icon stands above two lines of text, which are added in reading
// order, title before detail. The fill and text colours come from the caller, since they tell the
// two decisions apart.
TClickRect* MakeDecision(QWidget* parent, const char* name, const QColor& fill, const QString& icon,
                         const QString& title, const QString& detail, const QColor& textColour) {
    auto* button = Named<TClickRect>(parent, name);
    button->setFixedSize(150, 174);
    button->setFill(fill);
    button->setCornerRadius(10);
    button->setShadow(QColor(0, 0, 0, 70), 14, QPointF(0, 3));
    button->setCursor(Qt::PointingHandCursor);
    button->setKeyboardButton(true);
    button->setArrangement(TClickRect::Arrangement::IconAbove);
    button->setIcon(icon, QSize(56, 56));
    button->addTextLine(title, Roboto(16, QFont::Bold), textColour);
    button->addTextLine(detail, Roboto(14, QFont::DemiBold), textColour);
    return button;
}

// Puts a read-only text area inside a white box and gives the box its layout, so `box` must come
// without one. The frame is dropped because the box already draws the outline.
QPlainTextEdit* MakeMemo(QWidget* box, const char* name) {
    auto* memo = Named<QPlainTextEdit>(box, name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Lines break between words where possible and inside a word otherwise, so a long unbroken
    // string does not run past the narrow panel.
    memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo->setFont(Roboto(14));
    memo->setFrameShape(QFrame::NoFrame);
    auto* inner = NoMargins(new QVBoxLayout(box));
    inner->setContentsMargins(8, 6, 4, 6);
    inner->addWidget(memo);
    return memo;
}

} // namespace

void LoadViewResources() {
    // The comma expression makes the registration part of initialising a static, which C++ runs
    // once even when several threads call; later calls find it done.
    static const bool registered = (RegisterViewResources(), true);
    Q_UNUSED(registered);
}

// When Roboto is not installed, Qt substitutes another family, so text widths may differ. The size
// must be above 0, as Qt ignores other pixel sizes.
QFont Roboto(int pixelSize, QFont::Weight weight) {
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void TfrmSerasaUi::setupUi(QWidget* form) {
    // Comes first: the style sheet and the icons below are read from ":/" paths, which exist only
    // after the resources are registered.
    LoadViewResources();
    // A name the caller has already set is kept, as TfrmSerasa sets its own before calling.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("frmSerasa"));
    // Changing window flags hides a window that is already on screen, so setupUi belongs before
    // the first show.
    form->setWindowFlag(Qt::FramelessWindowHint);
    // The starting size only: TfrmSerasa maximises the window when it becomes active, so the
    // layouts below must cope with any larger size.
    form->resize(kDesignWidth, kDesignHeight);
    form->setFont(Roboto(14));
    QFile style(QStringLiteral(":/style/serasa.qss"));
    // If the style sheet cannot be opened the window is still built, just without it.
    if (style.open(QIODevice::ReadOnly))
        form->setStyleSheet(QString::fromUtf8(style.readAll()));

    auto* formLayout = NoMargins(new QVBoxLayout(form));
    LGeral = Named<QWidget>(form, "LGeral");
    formLayout->addWidget(LGeral);
    auto* general = NoMargins(new QHBoxLayout(LGeral));

    LMenuPrincipal = Named<QWidget>(LGeral, "LMenuPrincipal");
    LMenuPrincipal->setFixedWidth(361);
    general->addWidget(LMenuPrincipal);
    setupLeftPanel(LMenuPrincipal);

    LPrincipal = Named<QWidget>(LGeral, "LPrincipal");
    // With the left panel fixed, the stretch factor sends all extra width here; at the design
    // width that is 1050 - 361 = 689.
    general->addWidget(LPrincipal, 1);
    setupReportArea(LPrincipal);
}

// Nests the containers from the outside in: sliding pages, backdrop, store name, heading, then the
// inner pages. The page methods at the end need tiPrincipal and tiConclusao to exist.
void TfrmSerasaUi::setupLeftPanel(QWidget* parent) {
    auto* panel = NoMargins(new QVBoxLayout(parent));
    TC_Principal = Named<TSlidingPages>(parent, "TC_Principal");
    panel->addWidget(TC_Principal);
    TbItem_Modulos = Named<QWidget>(TC_Principal, "TbItem_Modulos");
    // The only page added here, at index 0, which is the index ShowPage activates when it returns
    // to the input page.
    TC_Principal->addWidget(TbItem_Modulos);

    auto* page = NoMargins(new QVBoxLayout(TbItem_Modulos));
    RecMascaraModulos = Named<TClickRect>(TbItem_Modulos, "RecMascaraModulos");
    RecMascaraModulos->setPicture(QStringLiteral(":/icons/backdrop.svg"));
    page->addWidget(RecMascaraModulos);

    auto* backdrop = NoMargins(new QVBoxLayout(RecMascaraModulos));
    backdrop->setContentsMargins(0, 0, 0, 43);
    LModulo_Principal = Named<QWidget>(RecMascaraModulos, "LModulo_Principal");
    backdrop->addWidget(LModulo_Principal);

    auto* module = NoMargins(new QVBoxLayout(LModulo_Principal));
    // Starts empty and is filled by ShowStoreName; the fixed height keeps the panel from shifting
    // when the name arrives.
    lblUsuarioRazao = MakeLabel(LModulo_Principal, "lblUsuarioRazao", QString(), Roboto(13, QFont::DemiBold));
    lblUsuarioRazao->setFixedHeight(41);
    lblUsuarioRazao->setContentsMargins(5, 0, 5, 0);
    lblUsuarioRazao->setAlignment(Qt::AlignCenter);
    module->addWidget(lblUsuarioRazao);

    Rec_Modulos = Named<TClickRect>(LModulo_Principal, "Rec_Modulos");
    Rec_Modulos->setCornerRadius(15);
    module->addWidget(Rec_Modulos, 1);
    auto* modules = NoMargins(new QVBoxLayout(Rec_Modulos));

    modules->addSpacing(10);
    lyCabacalho = Named<QWidget>(Rec_Modulos, "lyCabacalho");
    lyCabacalho->setFixedHeight(153);
    modules->addWidget(lyCabacalho);
    Rectangle6 = MakeVeil(lyCabacalho, "Rectangle6");
    Rectangle6->setCornerRadius(10, 20);
    Rectangle6->setInset(QMargins(5, 5, 5, 5));
    // Holds the labels as a sibling of the veil instead of its child, so the veil's 0.2 opacity
    // does not fade them.
    auto* heading = new QWidget(lyCabacalho);
    Overlay(lyCabacalho, Rectangle6, heading);
    auto* headingColumn = NoMargins(new QVBoxLayout(heading));
    headingColumn->setContentsMargins(12, 6, 12, 8);
    headingColumn->setSpacing(2);
    lbTituloConsulta =
        MakeLabel(heading, "lbTituloConsulta", QStringLiteral("Consulta SCPC"), Roboto(45, QFont::DemiBold));
    lbTituloConsulta->setFixedHeight(55);
    lbTituloConsulta->setAlignment(Qt::AlignCenter);
    headingColumn->addWidget(lbTituloConsulta);
    lbAvisoOperador =
        MakeLabel(heading, "lbAvisoOperador",
                  QStringLiteral("A determinação do resultado da consulta é responsabilidade do operador!"),
                  Roboto(16, QFont::Bold));
    lbAvisoConfidencial = MakeLabel(
        heading, "lbAvisoConfidencial",
        QStringLiteral("As informações das consultas são confidenciais e não devem ser compartilhadas com clientes."),
        Roboto(14));
    // The notices share the height left in the heading: 153 less margins of 14, the title's 55 and
    // two gaps of 2 leaves 80, about 40 each, enough for wrapped lines.
    for (QLabel* notice : {lbAvisoOperador, lbAvisoConfidencial}) {
        notice->setAlignment(Qt::AlignCenter);
        notice->setWordWrap(true);
        headingColumn->addWidget(notice, 1);
    }

    modules->addSpacing(3);
    TabControl1 = Named<TSlidingPages>(Rec_Modulos, "TabControl1");
    modules->addWidget(TabControl1, 1);
    tiPrincipal = Named<QWidget>(TabControl1, "tiPrincipal");
    tiConclusao = Named<QWidget>(TabControl1, "tiConclusao");
    // The order of these two calls fixes the page indexes. ShowPage converts a WorkflowPage
    // directly to an index, so a page added or moved here must match that enum.
    TabControl1->addWidget(tiPrincipal);
    TabControl1->addWidget(tiConclusao);
    setupPrincipalPage();
    setupConclusaoPage();
}

void TfrmSerasaUi::setupPrincipalPage() {
    auto [veil, column] = VeiledPage(tiPrincipal, "Rectangle1", 14, 0);
    Rectangle1 = veil;
    // The column is the layout of the page's content widget, so its parent is that widget.
    // Controls are created on it to lie in front of the veil.
    QWidget* content = column->parentWidget();

    auto* kindRow = new QWidget(content);
    kindRow->setFixedHeight(26);
    auto* kinds = NoMargins(new QHBoxLayout(kindRow));
    kinds->setContentsMargins(kSideMargin, 0, kSideMargin - 5, 0);
    lbTipoDocumento =
        MakeLabel(kindRow, "lbTipoDocumento", QStringLiteral("Tipo de Documento:"), Roboto(14, QFont::Bold));
    kinds->addWidget(lbTipoDocumento);
    kinds->addStretch(1);
    // Siblings of one row: Qt makes them exclusive on its own.
    rbCPF = Named<QRadioButton>(kindRow, "rbCPF");
    rbCPF->setText(QStringLiteral("CPF"));
    rbCNPJ = Named<QRadioButton>(kindRow, "rbCNPJ");
    rbCNPJ->setText(QStringLiteral("CNPJ"));
    for (QRadioButton* kind : {rbCPF, rbCNPJ}) {
        kind->setFixedWidth(60);
        kind->setFont(Roboto(14, QFont::Bold));
        kind->setCursor(Qt::PointingHandCursor);
        kinds->addWidget(kind);
    }
    // Done while no handler is connected yet, so choosing the initial kind does not start the
    // workflow's DocumentKindChanged.
    rbCPF->setChecked(true);
    column->addWidget(kindRow);
    column->addSpacing(6);

    Rect_Codigo = MakeWhiteBox(content, "Rect_Codigo");
    Rect_Codigo->setFixedHeight(50);
    eCPF = Named<QLineEdit>(Rect_Codigo, "eCPF");
    eCPF->setFont(Roboto(25));
    // Room for the longest masked number, a CNPJ such as 99.999.999/9999-99: 14 digits and 4
    // separators. SetDocumentField later replaces both this limit and the placeholder to suit the
    // kind.
    eCPF->setMaxLength(18);
    eCPF->setPlaceholderText(QStringLiteral("999.999.999-99"));
    eCPF->setInputMethodHints(Qt::ImhPreferNumbers);
    // Works on a copy of the palette, so the change takes effect only through setPalette below.
    QPalette editPalette = eCPF->palette();
    editPalette.setColor(QPalette::PlaceholderText, QColor(0xB4, 0xB4, 0xB4));
    eCPF->setPalette(editPalette);
    // Named by the kind chosen above it, as the operator reads it; switching the kind renames it.
    eCPF->setAccessibleName(rbCPF->text());
    auto* codeBox = NoMargins(new QHBoxLayout(Rect_Codigo));
    codeBox->setContentsMargins(12, 0, 12, 0);
    codeBox->addWidget(eCPF);
    AddIndented(column, Rect_Codigo, kSideMargin, kSideMargin);

    column->addSpacing(5 + 6);
    lbConsultasDisponiveis =
        MakeLabel(content, "lbConsultasDisponiveis", QStringLiteral("Consultas Disponíveis:"), Roboto(14, QFont::Bold));
    AddIndented(column, lbConsultasDisponiveis, kSideMargin, 0);
    column->addSpacing(6);

    Rectangle2 = MakeWhiteBox(content, "Rectangle2");
    Rectangle2->setFixedHeight(50);
    auto* typeBox = NoMargins(new QHBoxLayout(Rectangle2));
    typeBox->setContentsMargins(8, 0, 8, 0);
    cbConsultas = Named<QComboBox>(Rectangle2, "cbConsultas");
    cbConsultas->setFont(Roboto(14));
    // The box takes ownership of the new view and drops its former one, so view settings such as
    // the elide mode have to come after this line.
    cbConsultas->setView(new QListView(cbConsultas));
    // Long descriptions end in an ellipsis, in the box and in the list, instead of widening the panel.
    cbConsultas->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The width hint now counts 8 characters however long the entries are; the stretch factor then
    // widens the box to fill the row.
    cbConsultas->setMinimumContentsLength(8);
    cbConsultas->view()->setTextElideMode(Qt::ElideRight);
    cbConsultas->setMaxVisibleItems(kTypeListRows);
    cbConsultas->setCursor(Qt::PointingHandCursor);
    cbConsultas->setAccessibleName(CaptionOf(lbConsultasDisponiveis));
    // A widget holds one graphics effect and owns it; setting another on this list would delete
    // this one. The 0.7 matches the magnifier beside it.
    auto* listOpacity = new QGraphicsOpacityEffect(cbConsultas);
    listOpacity->setOpacity(0.7);
    cbConsultas->setGraphicsEffect(listOpacity);
    typeBox->addWidget(cbConsultas, 1);
    // Shown instead of the list when a stored consultation is displayed.
    lbConsulta = MakeLabel(Rectangle2, "lbConsulta", QString(), Roboto(14));
    lbConsulta->setContentsMargins(4, 0, 0, 0);
    // Hidden widgets take no room in a box layout, so this label and the list can both have
    // stretch 1 in the same row. SetResultMode swaps which of them is visible.
    lbConsulta->hide();
    typeBox->addWidget(lbConsulta, 1);
    ImgPesquisa = Named<TClickRect>(Rectangle2, "ImgPesquisa");
    ImgPesquisa->setFixedSize(30, 36);
    ImgPesquisa->setIcon(QStringLiteral(":/icons/lupa.svg"), QSize(30, 36));
    ImgPesquisa->setOpacity(0.7);
    ImgPesquisa->setCursor(Qt::PointingHandCursor);
    ImgPesquisa->setKeyboardButton(true);
    ImgPesquisa->setToolTip(QStringLiteral("Definir a consulta padrão e as tarifas"));
    typeBox->addWidget(ImgPesquisa);
    AddIndented(column, Rectangle2, kSideMargin, kSideMargin);

    column->addSpacing(12);
    lbEspecificacao =
        MakeLabel(content, "lbEspecificacao", QStringLiteral("Especificação da Consulta:"), Roboto(14, QFont::Bold));
    AddIndented(column, lbEspecificacao, kSideMargin, 0);
    column->addSpacing(6);
    RectEspecificacao = MakeWhiteBox(content, "RectEspecificacao");
    mmEspecficacao = MakeMemo(RectEspecificacao, "mmEspecficacao");
    mmEspecficacao->setAccessibleName(CaptionOf(lbEspecificacao));
    // The only stretching row of the page: when the window grows taller, the memo takes the added
    // height and the other rows keep theirs.
    AddIndented(column, RectEspecificacao, kSideMargin, kSideMargin, 1);

    column->addSpacing(15);
    auto* buttonRow = new QWidget(content);
    buttonRow->setFixedHeight(60);
    auto* buttons = NoMargins(new QHBoxLayout(buttonRow));
    buttons->setContentsMargins(20, 0, 20, 0);
    rtSair = MakeButton(buttonRow, "rtSair", QStringLiteral("Sair"), QStringLiteral(":/icons/sair.svg"));
    rtConsultar =
        MakeButton(buttonRow, "rtConsultar", QStringLiteral("Consultar"), QStringLiteral(":/icons/consultar.svg"));
    buttons->addWidget(rtSair);
    buttons->addStretch(1);
    buttons->addWidget(rtConsultar);
    column->addWidget(buttonRow);
    column->addSpacing(10);
}

// Builds the page where the operator decides. It repeats the specification memo, because the entry
// page's memo is out of sight while this page is shown.
void TfrmSerasaUi::setupConclusaoPage() {
    auto [veil, column] = VeiledPage(tiConclusao, "Rectangle11", 16, 20);
    Rectangle11 = veil;
    QWidget* content = column->parentWidget();

    Label1 =
        MakeLabel(content, "Label1", QStringLiteral("Determinação do Resultado da Consulta"), Roboto(14, QFont::Bold));
    AddIndented(column, Label1, kSideMargin, 0);
    column->addSpacing(14);

    // This layout has no parent until it joins the column, which is why both buttons are created
    // on `content` directly.
    auto* decisions = NoMargins(new QHBoxLayout);
    decisions->setContentsMargins(20, 0, 20, 0);
    // A click on this button records "L" through RecordDecision, and one on rtBloquear records
    // "B"; the window closes if the recording succeeds.
    rtLiberar = MakeDecision(content, "rtLiberar", QColor(0xBC, 0xFF, 0xD6), QStringLiteral(":/icons/liberar.svg"),
                             QStringLiteral("Crédito Liberado"), QStringLiteral("Não Constam Ocorrências"),
                             QColor(0x1B, 0x5E, 0x20));
    rtBloquear = MakeDecision(content, "rtBloquear", QColor(0xFE, 0xAD, 0xAC), QStringLiteral(":/icons/bloquear.svg"),
                              QStringLiteral("Crédito Bloqueado"), QStringLiteral("Constam Ocorrências"),
                              QColor(0x8E, 0x1B, 0x1B));
    decisions->addWidget(rtLiberar);
    decisions->addStretch(1);
    decisions->addWidget(rtBloquear);
    column->addLayout(decisions);

    column->addSpacing(18);
    Label8 = MakeLabel(content, "Label8", QStringLiteral("Especificação da Consulta:"), Roboto(14, QFont::Bold));
    AddIndented(column, Label8, kSideMargin, 0);
    column->addSpacing(6);
    RectEspecificacao2 = MakeWhiteBox(content, "RectEspecificacao2");
    // ShowTypeDetails and ShowStoredType write the same text to this memo and to mmEspecficacao,
    // so both pages agree.
    mmEspecificacao2 = MakeMemo(RectEspecificacao2, "mmEspecificacao2");
    mmEspecificacao2->setAccessibleName(CaptionOf(Label8));
    AddIndented(column, RectEspecificacao2, kSideMargin, kSideMargin, 1);
}

// Stacks three strips: the frame icons (41 high), the report, and the report's buttons (38 high).
// Only the report stretches, so at the design height its strip gets 729 - 41 - 38 = 650.
void TfrmSerasaUi::setupReportArea(QWidget* parent) {
    auto* area = NoMargins(new QVBoxLayout(parent));
    RecConteudoPrincipal = Named<TClickRect>(parent, "RecConteudoPrincipal");
    // The gradient line runs slightly downhill, from 45.6 % of the height at the left to 54.4 % at the right.
    RecConteudoPrincipal->setGradient(
        {{0.0, QColor(0x18, 0x75, 0xC0)}, {0.52, QColor(0x84, 0xC0, 0xF0)}, {1.0, QColor(0xB8, 0xD7, 0xFA)}},
        QPointF(0.0, 0.456), QPointF(1.0, 0.544));
    area->addWidget(RecConteudoPrincipal);
    auto* content = NoMargins(new QVBoxLayout(RecConteudoPrincipal));

    // Also serves as the window's title bar: ConnectFrameHandlers uses presses and drags on it to
    // move the borderless window.
    RecIcones = Named<TClickRect>(RecConteudoPrincipal, "RecIcones");
    RecIcones->setFixedHeight(41);
    auto* icons = NoMargins(new QHBoxLayout(RecIcones));
    // The top margin of 10 leaves 41 - 10 = 31, exactly the height of the icons.
    icons->setContentsMargins(0, 10, 15, 0);
    icons->addStretch(1);
    RectMinimize = Named<TClickRect>(RecIcones, "RectMinimize");
    RectMinimize->setIcon(QStringLiteral(":/icons/minimize.svg"), QSize(31, 31));
    RectClose = Named<TClickRect>(RecIcones, "RectClose");
    RectClose->setIcon(QStringLiteral(":/icons/close.svg"), QSize(31, 31));
    RectMinimize->setToolTip(QStringLiteral("Minimizar"));
    RectClose->setToolTip(QStringLiteral("Fechar"));
    for (TClickRect* frameIcon : {RectMinimize, RectClose}) {
        frameIcon->setActsAsButton(true);
        frameIcon->setFixedSize(31, 31);
        frameIcon->setCursor(Qt::PointingHandCursor);
        // The starting look only; ShowIconState sets the opacity from then on, by hover and by
        // whether the icon is enabled.
        frameIcon->setOpacity(0.6);
    }
    icons->addWidget(RectMinimize);
    icons->addSpacing(2);
    icons->addWidget(RectClose);
    content->addWidget(RecIcones);

    RecWeb = Named<TClickRect>(RecConteudoPrincipal, "RecWeb");
    RecWeb->setFill(kWhite);
    RecWeb->setCornerRadius(10);
    // An outer layout just for the gap around the white box. Its right margin of 15 lines the box
    // up with the icon and button strips, which use the same value.
    auto* webBox = NoMargins(new QVBoxLayout);
    webBox->setContentsMargins(10, 10, 15, 5);
    webBox->addWidget(RecWeb);
    content->addLayout(webBox, 1);
    WebBrowser1 = Named<htmlview::TReportView>(RecWeb, "WebBrowser1");
    WebBrowser1->setFrameShape(QFrame::NoFrame);
    WebBrowser1->setAccessibleName(QStringLiteral("Relatório da consulta"));
    auto* web = NoMargins(new QVBoxLayout(RecWeb));
    // Insets the report so that the white box, with its rounded corners and focus ring, stays
    // visible around it.
    web->setContentsMargins(5, 5, 5, 5);
    web->addWidget(WebBrowser1);

    RecBotoes = Named<TClickRect>(RecConteudoPrincipal, "RecBotoes");
    RecBotoes->setFixedHeight(38);
    // Under the report: print it and save it as PDF.
    auto* reportButtons = NoMargins(new QHBoxLayout(RecBotoes));
    // Margins of 2 and 6 leave 38 - 2 - 6 = 30, the height of the two buttons.
    reportButtons->setContentsMargins(10, 2, 15, 6);
    reportButtons->setSpacing(6);
    // Takes the report view it works on, so WebBrowser1 must have been created before this line.
    FindBar = new htmlview::TFindBar(WebBrowser1, RecBotoes);
    // Its words stand on the window's blue, as the other labels there do.
    FindBar->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
    reportButtons->addWidget(FindBar);
    reportButtons->addStretch(1);
    btImprimir = Named<QToolButton>(RecBotoes, "btImprimir");
    btImprimir->setIcon(QIcon(QStringLiteral(":/icons/imprimir.svg")));
    btImprimir->setToolTip(QStringLiteral("Imprimir o relatório (Ctrl+P)"));
    btSalvarPdf = Named<QToolButton>(RecBotoes, "btSalvarPdf");
    btSalvarPdf->setIcon(QIcon(QStringLiteral(":/icons/pdf.svg")));
    btSalvarPdf->setToolTip(QStringLiteral("Salvar o relatório como PDF"));
    // Icons only: a screen reader says these names, and the tooltips (with the key) as descriptions.
    btImprimir->setAccessibleName(QStringLiteral("Imprimir o relatório"));
    btSalvarPdf->setAccessibleName(QStringLiteral("Salvar o relatório como PDF"));
    for (QToolButton* button : {btImprimir, btSalvarPdf}) {
        button->setIconSize(QSize(22, 22));
        button->setFixedSize(30, 30);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setCursor(Qt::PointingHandCursor);
        // There is nothing to print or save yet. The PageChanged handler in ConnectReportHandlers
        // enables both buttons while the view has a page.
        button->setEnabled(false);
        reportButtons->addWidget(button);
    }
    content->addWidget(RecBotoes);
}

} // namespace scpc
