#include "views/View.Alert.h"

#include "views/ClickRect.h"
#include "views/LottieIcon.h"
#include "views/View.uSerasa.Ui.h"
#include "workflow/Dialogs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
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

// A picture of what the alert will cover: the owner's window over the windows it belongs to (a dialog
// over the main window), each drawn from its own widgets. A translucent top-level window is drawn
// opaque black on a desktop without a compositor, so the veil is painted over this picture instead of
// over the live screen. Without an owner on screen the screen's own picture stands in.
Backdrop CaptureBehind(QWidget* owner) {
    QList<QWidget*> chain; // the owner's window first
    for (QWidget* window = owner ? owner->window() : nullptr; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        if (window->isVisible() && !window->isMinimized())
            chain.append(window);
    }
    Backdrop backdrop;
    if (chain.isEmpty()) {
        QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            backdrop.area = screen->geometry();
            backdrop.picture = screen->grabWindow(0);
        }
        return backdrop;
    }
    for (QWidget* window : chain)
        backdrop.area |= QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    const qreal ratio = chain.first()->devicePixelRatioF();
    QPixmap picture(backdrop.area.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(chain.first()->palette().color(QPalette::Window));
    QPainter painter(&picture);
    for (auto window = chain.crbegin(); window != chain.crend(); ++window)
        painter.drawPixmap((*window)->mapToGlobal(QPoint(0, 0)) - backdrop.area.topLeft(), (*window)->grab());
    painter.end();
    backdrop.picture = picture;
    return backdrop;
}

TOwnerCover::TOwnerCover(QWidget* veiled, QWidget* owner)
    : QObject(veiled), m_veiled(veiled), m_owner(owner ? owner->window() : nullptr) {
    Cover();
    if (m_owner)
        m_owner->installEventFilter(this);
}

void TOwnerCover::Cover() {
    m_backdrop = CaptureBehind(m_owner);
    if (!m_backdrop.area.isEmpty())
        m_veiled->setGeometry(m_backdrop.area);
    m_veiled->update();
}

bool TOwnerCover::eventFilter(QObject* watched, QEvent* event) {
    // After the owner has laid itself out for its new place or size, so the picture shows what is there.
    if (watched == m_owner && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        QTimer::singleShot(0, this, &TOwnerCover::Cover);
    return QObject::eventFilter(watched, event);
}

TFrmAlert::TFrmAlert(QWidget* AOwner, const QString& mensagem, const QString& tipo)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint) {
    LoadViewResources();
    setObjectName(QStringLiteral("FrmAlert"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setModal(true);
    setFont(Roboto(18));
    // Taken before this window shows, or the picture would hold the alert itself.
    m_cover = new TOwnerCover(this, AOwner);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    Rectangle1 = new TClickRect(this);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setFill(Qt::black);
    Rectangle1->setOpacity(0.2);
    grid->addWidget(Rectangle1, 0, 0);

    rctModal = new TClickRect(this);
    rctModal->setObjectName(QStringLiteral("rctModal"));
    rctModal->setFixedSize(kCardWidth, kCardHeight);
    rctModal->setFill(Qt::white);
    rctModal->setCornerRadius(10);
    // Distance 3 at 45 degrees; softness 0.3 reads as a blur of about a dozen pixels.
    const double shift = 3.0 / std::sqrt(2.0);
    rctModal->setShadow(QColor(0, 0, 0, int(0.4 * 255)), 12, QPointF(shift, shift));
    grid->addWidget(rctModal, 0, 0, Qt::AlignCenter);

    auto* card = new QVBoxLayout(rctModal);
    card->setContentsMargins(0, 0, 0, 0);
    body = new QWidget(rctModal);
    body->setObjectName(QStringLiteral("body"));
    card->addWidget(body);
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
    const QRect covered = m_cover->Area();
    const int room = covered.isEmpty() ? kCardHeight : covered.height() - 40;
    const int wanted = kIconHeight + textHeight + kButtonRowHeight;
    rctModal->setFixedSize(kCardWidth, std::max(kCardHeight, std::min(wanted, room)));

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

void TFrmAlert::paintEvent(QPaintEvent*) {
    // The veil (Rectangle1) is a child and dims this picture as it paints over it.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_cover->Picture().isNull())
        painter.drawPixmap(QPoint(0, 0), m_cover->Picture());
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
    return [](QObject* owner, const QString& message, const QString& kind) {
        QWidget* window = qobject_cast<QWidget*>(owner);
        if (!window)
            window = QApplication::activeWindow();
        auto* alert = new TFrmAlert(window ? window->window() : nullptr, message, kind);
        alert->exec();
    };
}

void InstallAlertWindow() {
    static ScopedAlertPresenter installed(AlertWindowPresenter());
}

} // namespace scpc
