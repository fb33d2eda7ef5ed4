#include "views/View.Confirmar.h"

#include "views/ClickRect.h"
#include "views/View.DialogParts.h"
#include "views/View.uSerasa.Ui.h"
#include "workflow/Dialogs.h"

#include <QBoxLayout>
#include <QLabel>
#include <QShortcut>

#include <memory>

namespace scpc {

namespace {

constexpr int kCardWidth = 361;

QLabel* MakeText(QWidget* parent, const QString& text, const QFont& font, const QString& colour) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

// A decision block: its large icon above its text.
QWidget* MakeDecisionBlock(QWidget* card, const char* name, const QString& icon, const QString& text) {
    auto* block = new QWidget(card);
    block->setObjectName(QLatin1String(name));
    block->setFixedHeight(TFrmConfirmar::kDecisionBlockHeight);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* picture = new TClickRect(block);
    picture->setIcon(icon, QSize(100, 100));
    picture->setFixedHeight(100 + 2 * 7);
    column->addWidget(picture);
    column->addWidget(MakeText(block, text, Roboto(18, QFont::Bold), QStringLiteral("#222222")), 1);
    return block;
}

} // namespace

TFrmConfirmar::TFrmConfirmar(QWidget* AOwner, const QString& wOpcoes) : TVeiledDialog(AOwner, 0.3, kCardWidth) {
    setObjectName(QStringLiteral("FrmConfirmar"));
    // Never shown (the window has no frame); it is what a screen reader calls the window.
    setWindowTitle(QStringLiteral("Determinação do Operador"));
    TClickRect* card = Card();
    QVBoxLayout* column = CardColumn();

    lySair = MakeDialogTopBar(card, "lySair", &Image1);
    column->addWidget(lySair);

    lyTitulo = new QWidget(card);
    lyTitulo->setObjectName(QStringLiteral("lyTitulo"));
    lyTitulo->setFixedHeight(33);
    auto* title = new QVBoxLayout(lyTitulo);
    title->setContentsMargins(0, 0, 0, 0);
    QLabel* titleText = MakeText(lyTitulo, QStringLiteral("Determinação do Operador"), Roboto(24, QFont::Bold),
                                 QStringLiteral("#222222"));
    titleText->setWordWrap(false);
    title->addWidget(titleText);
    column->addWidget(lyTitulo);

    // The fields area: the decision block, with the message at its bottom.
    column->addStretch(1);
    lyBloqueado = MakeDecisionBlock(card, "lyBloqueado", QStringLiteral(":/icons/bloquear.svg"),
                                    QStringLiteral("Crédito Bloqueado"));
    lyLiberado = MakeDecisionBlock(card, "lyLiberado", QStringLiteral(":/icons/liberar.svg"),
                                   QStringLiteral("Crédito Liberado"));
    column->addWidget(lyBloqueado);
    column->addWidget(lyLiberado);
    column->addStretch(1);
    // Exact comparison: another case of the letters shows neither block.
    lyBloqueado->setVisible(wOpcoes == QLatin1String("Bloqueado"));
    lyLiberado->setVisible(wOpcoes == QLatin1String("Liberado"));

    lyMensagem = new QWidget(card);
    lyMensagem->setObjectName(QStringLiteral("lyMensagem"));
    lyMensagem->setFixedHeight(92);
    auto* message = new QVBoxLayout(lyMensagem);
    message->setContentsMargins(10, 0, 10, 0);
    message->setSpacing(4);
    message->addWidget(
        MakeText(lyMensagem, QStringLiteral("A determinação do resultado da consulta é responsabilidade do operador!"),
                 Roboto(16, QFont::Bold), QStringLiteral("#FF0000")));
    message->addWidget(MakeText(
        lyMensagem,
        QStringLiteral("As informações das consultas são confidenciais e não devem ser compartilhadas com clientes."),
        Roboto(14), QStringLiteral("#333333")));
    column->addWidget(lyMensagem);

    Rectangle22 = MakeDialogButton(card, "Rectangle22", QStringLiteral("Retornar"),
                                   QStringLiteral(":/icons/retornar.svg"));
    Rectangle9 = MakeDialogButton(card, "Rectangle9", QStringLiteral("Confirmar"),
                                  QStringLiteral(":/icons/confirmar.svg"));
    lyBotao = MakeDialogBottomBar(card, "lyBotao", Rectangle22, Rectangle9);
    column->addWidget(lyBotao);

    // Designed with room for both blocks; only one is ever shown.
    card->setFixedHeight(kDesignedHeight - kDecisionBlockHeight);

    connect(Rectangle9, &TClickRect::clicked, this, &TFrmConfirmar::Rectangle9Click);
    connect(Rectangle22, &TClickRect::clicked, this, &TFrmConfirmar::Image1Click);
    connect(Image1, &TClickRect::clicked, this, &TFrmConfirmar::Image1Click);

    // Without the mouse the answer takes a deliberate act: Tab to a button (it shows the focus mark),
    // then Space. There is no default button and Enter presses nothing, so that the Enter a scanner sends
    // after a reading can never record a decision. Escape is the way back.
    for (TClickRect* button : {Rectangle22, Rectangle9})
        button->setKeyboardButton(true, false);
    setTabOrder(Rectangle22, Rectangle9);
    Rectangle22->setToolTip(QStringLiteral("Retornar (Esc)"));
    Rectangle9->setToolTip(QStringLiteral("Confirmar (Tab até este botão e Espaço)"));
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TFrmConfirmar::Image1Click);
}

void TFrmConfirmar::showEvent(QShowEvent* event) {
    TVeiledDialog::showEvent(event);
    // The window itself holds the keyboard when it opens, so no button starts with the focus: the first
    // Tab goes to "Retornar".
    setFocus(Qt::OtherFocusReason);
}

void TFrmConfirmar::Rectangle9Click() {
    done(1);
}

void TFrmConfirmar::Image1Click() {
    done(0);
}

void InstallConfirmarWindow() {
    static ScopedConfirmationFactory installed([](QObject* owner, const QString& wOpcoes) {
        auto window = std::make_unique<TFrmConfirmar>(DialogOwner(owner), wOpcoes);
        window->setResult(0);
        return window->exec() == 1;
    });
}

} // namespace scpc
