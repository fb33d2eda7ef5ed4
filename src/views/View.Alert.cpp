#include "views/View.Alert.h"

#include "views/ClickRect.h"
#include "views/LottieIcon.h"
#include "views/View.DialogParts.h"
#include "views/View.uSerasa.Ui.h"
#include "workflow/Dialogs.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace scpc {

namespace {

constexpr int kCardWidth = 290;
constexpr int kCardHeight = 272;
constexpr int kIconHeight = 125;
constexpr int kButtonRowHeight = 50;
constexpr int kFadeInMs = 1000;
constexpr int kPressMs = 200;

// The "btnPrimary" look: a blue rounded rectangle that fades to 0.7 while it is held down.
class TPrimaryButton : public QPushButton {
public:
    explicit TPrimaryButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
        m_press.setDuration(kPressMs);
        connect(&m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant&) { update(); });
        connect(this, &QPushButton::pressed, this, [this] { FadeTo(0.7); });
        connect(this, &QPushButton::released, this, [this] { FadeTo(1.0); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_press.state() == QAbstractAnimation::Running ? m_press.currentValue().toDouble()
                                                                          : m_level);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(shape, QColor(0x42, 0x85, 0xF4));
        painter.setOpacity(1.0);
        painter.setPen(Qt::white);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    void FadeTo(double level) {
        const double from =
            m_press.state() == QAbstractAnimation::Running ? m_press.currentValue().toDouble() : m_level;
        m_press.stop();
        m_press.setStartValue(from);
        m_press.setEndValue(level);
        m_level = level;
        m_press.start();
    }

    QVariantAnimation m_press;
    double m_level = 1.0;
};

TLottieIcon* MakeIcon(QWidget* parent, const char* name, bool loop) {
    auto* animation = new TLottieIcon(QStringLiteral(":/lottie/%1.json").arg(QLatin1String(name)), parent);
    animation->setObjectName(QLatin1String(name));
    animation->setLoop(loop);
    return animation;
}

} // namespace

TFrmAlert::TFrmAlert(QWidget* AOwner, const QString& mensagem, const QString& tipo)
    : TVeiledDialog(AOwner, 0.2, kCardWidth) {
    setObjectName(QStringLiteral("FrmAlert"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(Roboto(18));

    TClickRect* card = Card();
    card->setFixedSize(kCardWidth, kCardHeight);
    // Distance 3 at 45 degrees; softness 0.3 reads as a blur of about a dozen pixels.
    const double shift = 3.0 / std::sqrt(2.0);
    card->setShadow(QColor(0, 0, 0, int(0.4 * 255)), 12, QPointF(shift, shift));

    body = new QWidget(card);
    body->setObjectName(QStringLiteral("body"));
    CardColumn()->addWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    icon = new QWidget(body);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setFixedHeight(kIconHeight);
    column->addWidget(icon);
    auto* icons = new QStackedLayout(icon);
    icons->setStackingMode(QStackedLayout::StackAll);
    icons->setContentsMargins(0, 12, 0, 4);
    success = MakeIcon(icon, "success", false);
    error = MakeIcon(icon, "error", false);
    carregando = MakeIcon(icon, "carregando", true);
    for (TLottieIcon* animation : {success, error, carregando})
        icons->addWidget(animation);
    // Exact comparison: "Error" or an empty kind leaves the icon area empty.
    success->setVisible(tipo == QLatin1String("success"));
    error->setVisible(tipo == QLatin1String("error"));
    carregando->setVisible(tipo == QLatin1String("carregando"));

    lblTexto = new QLabel(body);
    lblTexto->setObjectName(QStringLiteral("lblTexto"));
    lblTexto->setTextFormat(Qt::PlainText);
    // Messages break their lines with carriage returns, as the store's Windows programs write them; a
    // plain-text label breaks only at line feeds.
    QString shown = mensagem;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    lblTexto->setText(shown);
    // The window has no frame, so these are for a screen reader alone: the kind the icon shows, and the
    // message read with it as the window opens.
    setWindowTitle(tipo == QLatin1String("success")      ? QStringLiteral("Sucesso")
                   : tipo == QLatin1String("error")      ? QStringLiteral("Erro")
                   : tipo == QLatin1String("carregando") ? QStringLiteral("Aguarde")
                                                         : QStringLiteral("Aviso"));
    setAccessibleDescription(shown);
    lblTexto->setFont(Roboto(18));
    lblTexto->setStyleSheet(QStringLiteral("color: #3C3C3C;"));
    lblTexto->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblTexto->setWordWrap(true);
    lblTexto->setContentsMargins(10, 4, 10, 0);
    lblTexto->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    column->addWidget(lblTexto, 1);
    // A message that fits keeps the card at its designed size. A longer one (a refusal naming the
    // document and the type, an address the bureau did not answer on) makes the card taller instead of
    // being cut off: the operator must be able to read all of it. It grows no taller than what it covers.
    const int textHeight = lblTexto->heightForWidth(kCardWidth);
    const QRect covered = CoveredArea();
    const int room = covered.isEmpty() ? kCardHeight : covered.height() - 40;
    const int wanted = kIconHeight + textHeight + kButtonRowHeight;
    card->setFixedSize(kCardWidth, std::max(kCardHeight, std::min(wanted, room)));

    Layout1 = new QWidget(body);
    Layout1->setObjectName(QStringLiteral("Layout1"));
    Layout1->setFixedHeight(kButtonRowHeight);
    column->addWidget(Layout1);
    auto* buttonRow = new QHBoxLayout(Layout1);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    Button1 = new TPrimaryButton(QStringLiteral("Ok"), Layout1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(80, 30);
    Button1->setFont(Roboto(18, QFont::Medium));
    Button1->setCursor(Qt::PointingHandCursor);
    // Keys belong to the window (only Enter closes it); a focused button would also react to Space.
    Button1->setFocusPolicy(Qt::NoFocus);
    Button1->setAutoDefault(false);
    buttonRow->addWidget(Button1, 0, Qt::AlignCenter);
    connect(Button1, &QPushButton::clicked, this, &TFrmAlert::Button1Click);

    auto* fade = new QGraphicsOpacityEffect(body);
    fade->setOpacity(0.0);
    body->setGraphicsEffect(fade);
    createAnimationO = new QPropertyAnimation(fade, "opacity", this);
    createAnimationO->setObjectName(QStringLiteral("createAnimationO"));
    createAnimationO->setDuration(kFadeInMs);
    createAnimationO->setEasingCurve(QEasingCurve::Linear);
    createAnimationO->setStartValue(0.0);
    createAnimationO->setEndValue(1.0);
    createAnimationO->start();

    setFocusPolicy(Qt::StrongFocus);
}

void TFrmAlert::Button1Click() {
    close();
}

void TFrmAlert::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        close();
}

void TFrmAlert::keyPressEvent(QKeyEvent* event) {
    // Not QDialog's: Escape must not close the alert.
    FormKeyDown(event);
    event->accept();
}

AlertPresenter AlertWindowPresenter() {
    return [](QObject* owner, const QString& message, AlertKind kind) {
        auto* alert = new TFrmAlert(DialogOwner(owner), message, AlertKindName(kind));
        alert->exec();
    };
}

void InstallAlertWindow() {
    static ScopedAlertPresenter installed(AlertWindowPresenter());
    StartLottieThreads(QStringLiteral(":/lottie/error.json"));
}

} // namespace scpc
