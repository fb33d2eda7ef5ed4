#include "views/View.Consultas.h"

#include "controller/FailureText.h"
#include "views/ClickRect.h"
#include "views/Formatar.h"
#include "views/View.DialogParts.h"
#include "views/View.uSerasa.Ui.h"
#include "workflow/CatalogueRules.h"
#include "workflow/Dialogs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShortcut>

#include <numeric>

namespace scpc {

namespace {

const QColor kRowCurrent(0xF6, 0xF6, 0xF6);
const QColor kReturnFill(0xC3, 0xE6, 0xF9);
const QColor kReturnText(0x1C, 0x6E, 0xC6);
constexpr double kVeilOpacity = 0.3;
constexpr int kSideLeft = 20;
constexpr int kSideRight = 15;
constexpr int kBottomArea = 156;
const QString kDetailsLabel = QStringLiteral("Especificação da Consulta:");
const char* const kColumnTitles[6] = {"Padrão", "Código", "Descricao", "Tarifa", "Tarifa Adic.", "Tarifa Score"};
const QString kDetailsOf = QStringLiteral("Especificação da Consulta - ");
const QString kEmptyCatalogue = QStringLiteral("Nenhuma consulta cadastrada para %1.");

// The controls' names, for tests and style sheets: the column's number and the row's code.
const QString kColumnName = QStringLiteral("Col%1_%2");

const QString kStyle = QStringLiteral(R"(
QLineEdit[styleLookup="transparentedit"] {
    border: none;
    background: transparent;
    color: #3A3A3A;
    selection-background-color: #1C6EC6;
}
QLabel#lbTitulo, QLabel#lbEspecificacao { color: #3A3A3A; background: transparent; }
QLabel#lbVazio { color: #6A6A6A; background: transparent; }
QPlainTextEdit#mmEspecificacao2 {
    color: #6A6A6A;
    background: #FAFAFA;
    border: 1px solid #E6E6E6;
    border-radius: 6px;
}
QScrollArea#ScrollBox1, QWidget#ScrollContent { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }
QScrollBar::handle:vertical { background: #C3CCD8; border-radius: 3px; min-height: 24px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)");

int RowsWidth() {
    return TFrmConsultas::kCheckMargin +
           std::accumulate(std::begin(TFrmConsultas::kColumnWidths), std::end(TFrmConsultas::kColumnWidths), 0);
}

// The default's check box. A click does not tick it by itself: the window decides (the default may not
// be unticked, and the database may refuse) and sets the tick from the list afterwards.
class TDefaultCheckBox : public QCheckBox {
public:
    TDefaultCheckBox(QWidget* parent, std::function<void()> onClick)
        : QCheckBox(parent), m_onClick(std::move(onClick)) {}

protected:
    void nextCheckState() override { m_onClick(); }
    // The whole cell answers the click, not just the small square.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    std::function<void()> m_onClick;
};

} // namespace

TFrmConsultas::TFrmConsultas(QWidget* AOwner, const QString& wOpcoes, const QString& BancoLogado, QueryTypeList& MTable)
    : TVeiledDialog(AOwner, kVeilOpacity, RowsWidth() + 52), wOpcoes(wOpcoes), BancoLogado(BancoLogado),
      MTable(MTable) {
    setObjectName(QStringLiteral("FrmConsultas"));
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(kStyle);
    setFont(Roboto(14));
    if (CoveredArea().isEmpty())
        resize(TfrmSerasaUi::kDesignWidth, TfrmSerasaUi::kDesignHeight);

    m_personKind = CataloguePersonKind(wOpcoes);
    m_defaultCode = LastDefaultCode(MTable);
    BuildCard();
    lbTitulo->setText(QStringLiteral("Definir Consulta SCPC Padrão - ") + wOpcoes);
    setWindowTitle(lbTitulo->text());
    BuildRows();

    if (!MTable.IsEmpty()) {
        const QString first = MTable.Row(0).str_codigo_scpc;
        m_rows.front().Default->setFocus(Qt::OtherFocusReason);
        // The focus arrives only once the window is active; the row's details text shows from the start.
        RowEnter(first);
    }
}

void TFrmConsultas::BuildCard() {
    // The rows decide the width (given to the card on construction); with no row the columns keep their
    // designed widths all the same.
    TClickRect* rctModal = Card();
    rctModal->setFixedHeight(kCardHeight);
    QVBoxLayout* card = CardColumn();

    lySair = new TClickRect(rctModal);
    lySair->setObjectName(QStringLiteral("lySair"));
    lySair->setFixedHeight(20);
    lySair->setCursor(Qt::SizeAllCursor);
    auto* bar = NoMargins(new QHBoxLayout(lySair));
    bar->setContentsMargins(0, 4, 6, 0);
    bar->addStretch(1);
    Image1 = new TClickRect(lySair);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setIcon(QStringLiteral(":/icons/close.svg"), QSize(16, 16));
    Image1->setFixedSize(16, 16);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setActsAsButton(true);
    Image1->setToolTip(QStringLiteral("Fechar"));
    bar->addWidget(Image1);
    card->addWidget(lySair);
    connect(lySair, &TClickRect::pressed, this, &TFrmConsultas::lySairMouseDown);
    connect(lySair, &TClickRect::dragged, this, &TFrmConsultas::lySairMouseMove);
    connect(Image1, &TClickRect::clicked, this, &TFrmConsultas::Image1Click);

    lbTitulo = new QLabel(rctModal);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    lbTitulo->setFont(Roboto(24, QFont::Bold));
    lbTitulo->setAlignment(Qt::AlignCenter);
    lbTitulo->setTextFormat(Qt::PlainText);
    lbTitulo->setFixedHeight(44);
    card->addWidget(lbTitulo);
    card->addSpacing(6);

    auto* headerRow = NoMargins(new QHBoxLayout);
    headerRow->addSpacing(kSideLeft);
    lyCabecalho = BuildHeader(rctModal);
    headerRow->addWidget(lyCabecalho);
    headerRow->addStretch(1);
    card->addLayout(headerRow);
    card->addSpacing(3);

    auto* scrollRow = NoMargins(new QHBoxLayout);
    scrollRow->setContentsMargins(kSideLeft, 0, kSideRight, 0);
    ScrollBox1 = new QScrollArea(rctModal);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    scrollRow->addWidget(ScrollBox1);
    card->addLayout(scrollRow, 1);

    auto* bottom = new QWidget(rctModal);
    bottom->setObjectName(QStringLiteral("lyEspecificacao"));
    bottom->setFixedHeight(kBottomArea);
    auto* bottomColumn = NoMargins(new QVBoxLayout(bottom));
    bottomColumn->setContentsMargins(kSideLeft, 8, kSideRight, 4);
    lbEspecificacao = new QLabel(kDetailsLabel, bottom);
    lbEspecificacao->setObjectName(QStringLiteral("lbEspecificacao"));
    lbEspecificacao->setFont(Roboto(14, QFont::Bold));
    lbEspecificacao->setTextFormat(Qt::PlainText);
    bottomColumn->addWidget(lbEspecificacao);
    bottomColumn->addSpacing(4);
    mmEspecificacao2 = new QPlainTextEdit(bottom);
    mmEspecificacao2->setObjectName(QStringLiteral("mmEspecificacao2"));
    mmEspecificacao2->setReadOnly(true);
    mmEspecificacao2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mmEspecificacao2->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    mmEspecificacao2->setFont(Roboto(14));
    mmEspecificacao2->setFocusPolicy(Qt::NoFocus);
    // The label above it also shows the row's code; the reader gets the plain caption.
    mmEspecificacao2->setAccessibleName(QString(kDetailsLabel).remove(u':'));
    bottomColumn->addWidget(mmEspecificacao2, 1);
    card->addWidget(bottom);

    auto* buttonBar = new QWidget(rctModal);
    buttonBar->setFixedHeight(68);
    auto* buttons = NoMargins(new QHBoxLayout(buttonBar));
    buttons->setContentsMargins(kSideLeft, 6, kSideRight, 10);
    Rectangle22 = new TClickRect(buttonBar);
    Rectangle22->setObjectName(QStringLiteral("Rectangle22"));
    Rectangle22->setFixedSize(150, 52);
    Rectangle22->setFill(kReturnFill);
    Rectangle22->setCornerRadius(7);
    Rectangle22->setCursor(Qt::PointingHandCursor);
    Rectangle22->setActsAsButton(true);
    Rectangle22->setIcon(QStringLiteral(":/icons/retornar.svg"), QSize(22, 22));
    Rectangle22->addTextLine(QStringLiteral("Retornar"), Roboto(16, QFont::DemiBold), kReturnText);
    buttons->addWidget(Rectangle22);
    buttons->addStretch(1);
    card->addWidget(buttonBar);
    connect(Rectangle22, &TClickRect::clicked, this, &TFrmConsultas::Rectangle22Click);
    // Escape is "Retornar", with the same saving of a tariff still being typed.
    Rectangle22->setToolTip(QStringLiteral("Retornar (Esc)"));
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TFrmConsultas::Rectangle22Click);
}

QWidget* TFrmConsultas::BuildHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("lyCabecalho"));
    header->setFixedHeight(28);
    auto* cells = NoMargins(new QHBoxLayout(header));
    cells->setSpacing(1);
    for (int i = 0; i < 6; ++i) {
        auto* cell = new TClickRect(header);
        cell->setObjectName(QStringLiteral("lbCabecalho%1").arg(i + 1));
        cell->setFill(Qt::white);
        cell->setShadow(QColor(0, 0, 0, 45), 6, QPointF(0, 1));
        // Each cell is its column's width less one, the pixel between cells; "Padrão" also covers the
        // check box's margin.
        const int columnWidth = kColumnWidths[i] + (i == 0 ? kCheckMargin : 0);
        cell->setFixedWidth(columnWidth - 1);
        auto* title = new QLabel(QString::fromUtf8(kColumnTitles[i]), cell);
        title->setFont(Roboto(12, QFont::Bold));
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(QStringLiteral("color: #3A3A3A; background: transparent;"));
        NoMargins(new QHBoxLayout(cell))->addWidget(title);
        cells->addWidget(cell);
    }
    return header;
}

void TFrmConsultas::BuildRows() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollContent"));
    auto* column = NoMargins(new QVBoxLayout(content));
    if (MTable.IsEmpty()) {
        lbVazio = new QLabel(kEmptyCatalogue.arg(wOpcoes), content);
        lbVazio->setObjectName(QStringLiteral("lbVazio"));
        lbVazio->setFont(Roboto(16));
        lbVazio->setAlignment(Qt::AlignCenter);
        lbVazio->setWordWrap(true);
        column->addSpacing(40);
        column->addWidget(lbVazio);
    }
    // Built in list order, so that Tab walks the rows from the first down.
    m_rows.reserve(size_t(MTable.Rows().size()));
    for (const QueryType& type : MTable.Rows())
        column->addWidget(BuildRow(content, type));
    column->addStretch(1);
    ScrollBox1->setWidget(content);
}

QWidget* TFrmConsultas::BuildRow(QWidget* parent, const QueryType& type) {
    const QString& c = type.str_codigo_scpc;
    const qsizetype index = qsizetype(m_rows.size());
    Row& row = m_rows.emplace_back();
    row.Code = c;
    auto* ly = new QWidget(parent);
    ly->setObjectName(QStringLiteral("ly_") + c);
    ly->setFixedHeight(kRowHeight);
    ly->setMinimumWidth(RowsWidth() + 2);
    auto* lyLayout = NoMargins(new QVBoxLayout(ly));
    row.Frame = new TClickRect(ly);
    row.Frame->setObjectName(QStringLiteral("rt_") + c);
    row.Frame->setFill(Qt::white);
    lyLayout->addWidget(row.Frame);
    auto* cells = NoMargins(new QHBoxLayout(row.Frame));
    cells->setContentsMargins(kCheckMargin, 0, 2, 0);

    row.Default = new TDefaultCheckBox(row.Frame, [this, c] { Col1Click(c); });
    row.Default->setObjectName(kColumnName.arg(1).arg(c));
    row.Default->setFixedWidth(kColumnWidths[0]);
    row.Default->setChecked(type.str_padrao);
    row.Default->setFocusPolicy(Qt::StrongFocus);
    // A reader meets one cell at a time, so each is named by its column and its row's code.
    const auto cellName = [&c](int column) {
        return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(kColumnTitles[column]), c);
    };
    row.Default->setAccessibleName(cellName(0));
    Track(row.Default, index, 1);
    cells->addWidget(row.Default);

    const QString texts[5] = {c, type.str_descricao, TariffText(type.n_tarifa), TariffText(type.n_tarifa_adicional),
                              TariffText(type.n_tarifa_score)};
    for (int i = 0; i < 5; ++i) {
        const int number = i + 2;
        auto* edit = new QLineEdit(row.Frame);
        edit->setObjectName(kColumnName.arg(number).arg(c));
        edit->setAccessibleName(cellName(i + 1));
        edit->setProperty("styleLookup", QStringLiteral("transparentedit"));
        edit->setFixedWidth(kColumnWidths[i + 1]);
        edit->setFrame(false);
        edit->setText(texts[i]);
        edit->setCursorPosition(0);
        edit->setFont(Roboto(14));
        if (number <= 3) {
            // Code and description are shown, not edited, and Tab passes them by.
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::ClickFocus);
        } else {
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            edit->setFocusPolicy(Qt::StrongFocus);
            connect(edit, &QLineEdit::textEdited, this, [this, edit] { ColTariffTyping(edit); });
            row.Tariffs[number - 4] = edit;
        }
        Track(edit, index, number);
        cells->addWidget(edit);
    }
    return ly;
}

void TFrmConsultas::Track(QWidget* control, qsizetype row, int column) {
    m_places.insert(control, {row, column});
    control->installEventFilter(this);
}

TFrmConsultas::Row* TFrmConsultas::RowOf(const QString& code) {
    for (Row& row : m_rows)
        if (row.Code == code)
            return &row;
    return nullptr;
}

bool TFrmConsultas::eventFilter(QObject* watched, QEvent* event) {
    const auto place = m_places.constFind(watched);
    if (place == m_places.constEnd())
        return TVeiledDialog::eventFilter(watched, event);
    const int column = place->Column;
    const QString code = m_rows[size_t(place->Row)].Code;
    switch (event->type()) {
    case QEvent::FocusIn:
        // However the focus came (Tab, Enter, a click), its row is brought into view.
        ScrollBox1->ensureWidgetVisible(static_cast<QWidget*>(watched), 0, 0);
        RowEnter(code);
        break;
    case QEvent::FocusOut: {
        // The window losing the keyboard to an alert (or to another program) is no leaving of the row:
        // saving then would only repeat the alert that took it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        RowExit(code);
        if (column >= 2)
            ColEditExit(code);
        break;
    }
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (column == 1 || column >= 4)) {
            focusNextChild();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return TVeiledDialog::eventFilter(watched, event);
}

void TFrmConsultas::RowEnter(const QString& code) {
    // Only one row is ever the current one. The row left behind is usually turned white by its own focus
    // leaving, but not when the focus moved while the window was inactive (an alert had taken the keyboard
    // and, without a window manager, nothing gave it back before the operator's click): Qt then sends
    // nothing to the control that had the focus.
    if (m_currentCode != code)
        RowExit(m_currentCode);
    m_currentCode = code;
    if (Row* row = RowOf(code))
        row->Frame->setFill(kRowCurrent);
    QueryType* row = FindQueryType(MTable, code);
    if (!row)
        return;
    lbEspecificacao->setText(kDetailsOf + code);
    mmEspecificacao2->setPlainText(row->m_conteudo_consulta);
}

void TFrmConsultas::RowExit(const QString& code) {
    if (Row* row = RowOf(code))
        row->Frame->setFill(Qt::white);
}

void TFrmConsultas::ColEditExit(const QString& code) {
    SaveTariffs(code);
}

void TFrmConsultas::ColTariffTyping(QLineEdit* edit) {
    Formatar(edit, TFormato::Valor);
}

bool TFrmConsultas::SaveTariffs(const QString& code) {
    QueryType* row = FindQueryType(MTable, code);
    Row* controls = RowOf(code);
    if (!row || !controls)
        return true;
    QLineEdit* const* edits = controls->Tariffs;
    TariffDecision decision;
    try {
        decision = DecideTariffs(*row, {edits[0]->text(), edits[1]->text(), edits[2]->text()});
    } catch (...) {
        // The edit keeps the operator's text to be put right; nothing is written.
        ShowFailure(this, FailureText());
        return false;
    }
    if (decision.kind == TariffDecision::Kind::Invalid) {
        ShowAlert(this, kTariffInvalidMessage, AlertKind::Error);
        return false;
    }
    try {
        ApplyTariffs(*row, decision, m_personKind, BancoLogado);
    } catch (...) {
        // The row still holds what the database holds; the edits show it again so the operator sees
        // what is in force.
        ShowFailure(this, QStringLiteral("Não foi possível gravar as tarifas da consulta %1; as tarifas anteriores "
                                         "foram mantidas.\n%2")
                              .arg(code, FailureText()));
        ShowTariffs(*row);
    }
    return true;
}

void TFrmConsultas::ShowTariffs(const QueryType& row) {
    Row* controls = RowOf(row.str_codigo_scpc);
    if (!controls)
        return;
    const double values[3] = {row.n_tarifa, row.n_tarifa_adicional, row.n_tarifa_score};
    for (int i = 0; i < 3; ++i)
        controls->Tariffs[i]->setText(TariffText(values[i]));
}

void TFrmConsultas::Col1Click(const QString& code) {
    Row* controls = RowOf(code);
    if (!controls || !FindQueryType(MTable, code))
        return;
    QCheckBox* box = controls->Default;
    const QList<DefaultWrite> plan = PlanDefaultChange(MTable, code, m_defaultCode, box->isChecked());
    if (plan.isEmpty()) {
        ShowAlert(this, AlreadyDefaultMessage(code), AlertKind::Error);
    } else {
        try {
            ApplyDefaultChange(MTable, plan, m_personKind, BancoLogado);
            m_defaultCode = code;
        } catch (...) {
            // The list holds what the database took; the boxes show that, the default with them.
            m_defaultCode = LastDefaultCode(MTable);
            ShowFailure(
                this,
                QStringLiteral("Não foi possível marcar a consulta %1 como padrão.\n%2").arg(code, FailureText()));
        }
    }
    ShowTicks();
}

void TFrmConsultas::ShowTicks() {
    for (const QueryType& type : MTable.Rows()) {
        if (Row* row = RowOf(type.str_codigo_scpc))
            row->Default->setChecked(type.str_padrao);
    }
}

void TFrmConsultas::Rectangle22Click() {
    close();
}

void TFrmConsultas::Image1Click() {
    close();
}

void TFrmConsultas::lySairMouseDown(const QPoint& globalPos) {
    m_dragOffset = mapFromGlobal(globalPos) - Card()->pos();
}

void TFrmConsultas::lySairMouseMove(const QPoint& globalPos) {
    if (!m_dragOffset)
        return;
    // The veil stays over the owner's window; the card moves within it and never leaves it.
    MoveCard(mapFromGlobal(globalPos) - *m_dragOffset);
}

void TFrmConsultas::closeEvent(QCloseEvent* event) {
    // A tariff still being typed is saved as if the operator had left its edit; texts that cannot be
    // saved keep the window open so that they are not silently dropped.
    if (const auto place = m_places.constFind(focusWidget()); place != m_places.constEnd()) {
        if (place->Column >= 2 && !SaveTariffs(m_rows[size_t(place->Row)].Code)) {
            event->ignore();
            return;
        }
    }
    TVeiledDialog::closeEvent(event);
}

void OpenCatalogueWindow(QObject* owner, const QString& wOpcoes, const QString& BancoLogado, QueryTypeList& MTable) {
    QWidget* window = qobject_cast<QWidget*>(owner);
    if (!window)
        window = QApplication::activeWindow();
    auto* catalogue = new TFrmConsultas(window ? window->window() : nullptr, wOpcoes, BancoLogado, MTable);
    // exec() deletes a window that frees itself on close once the loop has ended.
    catalogue->exec();
}

void InstallCatalogueWindow() {
    // For the life of the program; a test puts its own factory over it with a ScopedCatalogueFactory.
    static ScopedCatalogueFactory installed(&OpenCatalogueWindow);
}

} // namespace scpc
