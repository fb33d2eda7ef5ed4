#include "views/VeiledDialog.h"

#include "views/ClickRect.h"
#include "views/View.uSerasa.Ui.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace scpc {

namespace {

struct Backdrop {
    QRect area;
    QPixmap picture;
};

// A picture of what the window will cover: the owner's window over the windows it belongs to (a dialog
// over the main window), each drawn from its own widgets. Without an owner on screen the screen's own
// picture stands in.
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

} // namespace

// Watches the owner's window and the card apart from the dialog's own event filter, which the windows
// use for their fields.
class TVeiledDialog::Watcher : public QObject {
public:
    explicit Watcher(TVeiledDialog* dialog) : QObject(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_dialog->m_owner && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
            // After the owner has laid itself out for its new place or size, so the picture shows what is
            // there.
            QTimer::singleShot(0, m_dialog, &TVeiledDialog::Cover);
        } else if (watched == m_dialog->m_card && event->type() == QEvent::Resize) {
            m_dialog->PlaceCard();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TVeiledDialog* m_dialog;
};

TVeiledDialog::TVeiledDialog(QWidget* AOwner, double veilOpacity, int cardWidth)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint), m_owner(AOwner ? AOwner->window() : nullptr) {
    LoadViewResources();
    setModal(true);
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_veil = new TClickRect(this);
    m_veil->setObjectName(QStringLiteral("Rectangle1"));
    m_veil->setFill(Qt::black);
    m_veil->setOpacity(veilOpacity);

    m_card = new TClickRect(this);
    m_card->setObjectName(QStringLiteral("rctModal"));
    m_card->setFixedWidth(cardWidth);
    m_card->setFill(Qt::white);
    m_card->setCornerRadius(10);
    m_card->setShadow(QColor(0, 0, 0, 90), 18, QPointF(2, 2));
    m_column = new QVBoxLayout(m_card);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // Taken before this window shows, or the picture would hold the window itself.
    Cover();
    m_watcher = new Watcher(this);
    m_card->installEventFilter(m_watcher);
    if (m_owner)
        m_owner->installEventFilter(m_watcher);
}

// The watcher goes first: the card's children are removed while QWidget's destructor runs, when this is no
// longer a veiled dialog, and their events must not reach a watcher that would read its members.
TVeiledDialog::~TVeiledDialog() {
    delete m_watcher;
}

void TVeiledDialog::Cover() {
    const Backdrop backdrop = CaptureBehind(m_owner);
    m_area = backdrop.area;
    m_picture = backdrop.picture;
    if (!m_area.isEmpty())
        setGeometry(m_area);
    update();
}

void TVeiledDialog::PlaceCard() {
    // A card taller or wider than what the window covers makes the window grow rather than be cut off.
    setMinimumSize(m_card->size());
    m_veil->setGeometry(rect());
    const QPoint room(qMax(0, width() - m_card->width()), qMax(0, height() - m_card->height()));
    if (!m_cardMoved)
        m_card->move(room.x() / 2, room.y() / 2);
    else
        m_card->move(qBound(0, m_card->x(), room.x()), qBound(0, m_card->y(), room.y()));
}

void TVeiledDialog::MoveCard(const QPoint& topLeft) {
    m_cardMoved = true;
    m_card->move(topLeft);
    PlaceCard();
}

void TVeiledDialog::paintEvent(QPaintEvent*) {
    // The veil (Rectangle1) is a child and dims this picture as it paints over it.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_picture.isNull())
        painter.drawPixmap(QPoint(0, 0), m_picture);
}

void TVeiledDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceCard();
}

void TVeiledDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    PlaceCard();
}

void TVeiledDialog::keyPressEvent(QKeyEvent* event) {
    // Not QDialog's: Escape must not answer for the operator, and Enter belongs to the fields.
    event->accept();
}

} // namespace scpc
