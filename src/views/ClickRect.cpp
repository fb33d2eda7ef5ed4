/*
 * Paints a rectangle in layers and turns mouse and keyboard input into signals. The setters only
 * store state and ask for a repaint, or for a new layout where the size hint may change;
 * paintEvent then reads that state and draws fill, picture, icon with text, and focus mark, in
 * that order. A left press sets a flag that the move and release handlers consult, so drags and
 * clicks count only when they began here. Keyboard clicks go through click(), as do those of the
 * accessibility interface, while a mouse release emits clicked() itself after the same enabled
 * check.
 */
#include "views/ClickRect.h"

#include "views/ViewAccessibility.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <utility>

namespace scpc {

namespace {
constexpr int kIconTextGap = 8;
constexpr int kLineGap = 2;
constexpr int kTextPadding = 6;
// An upper limit, not a fixed distance: paintContent uses less when the group would not fit
// centred below it.
constexpr qreal kIconTopPadding = 24;
// Shared by measuring and drawing, so that text wraps at the same places in both; changing it in
// one place only would make lines overlap or drift.
constexpr auto kTextFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
// Dark enough to stand out on the light buttons and the white boxes, drawn at full strength whatever
// the rectangle's own opacity.
const QColor kFocusColour(0x0D, 0x47, 0xA1);
constexpr qreal kFocusWidth = 3;
} // namespace

TClickRect::TClickRect(QWidget* parent) : QWidget(parent) {
    InstallViewAccessibility();
}

// Defined here because the header only forward-declares QSvgRenderer, and the unique_ptr members
// need the complete type to delete it.
TClickRect::~TClickRect() = default;

void TClickRect::setFill(const QColor& color) {
    m_fill = color;
    // paintEvent prefers a gradient to a plain colour, so stops left in place would hide the new
    // fill.
    m_gradientStops.clear();
    update();
}

void TClickRect::setGradient(const QGradientStops& stops, const QPointF& start, const QPointF& end) {
    m_gradientStops = stops;
    m_gradientStart = start;
    m_gradientEnd = end;
    update();
}

void TClickRect::setPicture(const QString& svgFile) {
    m_picture = std::make_unique<QSvgRenderer>(svgFile);
    // The picture is stretched to the whole area, whatever its own proportions.
    m_picture->setAspectRatioMode(Qt::IgnoreAspectRatio);
    update();
}

void TClickRect::setCornerRadius(qreal xRadius, qreal yRadius) {
    m_xRadius = xRadius;
    m_yRadius = yRadius;
    update();
}

void TClickRect::setInset(const QMargins& inset) {
    m_inset = inset;
    update();
}

void TClickRect::setShadow(const QColor& color, qreal blurRadius, const QPointF& offset) {
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(color);
    shadow->setBlurRadius(blurRadius);
    shadow->setOffset(offset);
    // The widget takes ownership of the effect and deletes the one installed before, so repeated
    // calls do not pile up shadows.
    setGraphicsEffect(shadow);
}

void TClickRect::setIcon(const QString& svgFile, const QSize& size) {
    m_icon = std::make_unique<QSvgRenderer>(svgFile);
    m_iconSize = size;
    updateGeometry();
    update();
}

void TClickRect::setArrangement(Arrangement arrangement) {
    m_arrangement = arrangement;
    update();
}

void TClickRect::addTextLine(const QString& text, const QFont& font, const QColor& color) {
    m_lines.append({text, font, color});
    updateGeometry();
    update();
}

QStringList TClickRect::texts() const {
    QStringList result;
    for (const TextLine& line : m_lines)
        result.append(line.text);
    return result;
}

// Turning this off removes the focus policy but leaves the button role as it was;
// setActsAsButton(false) withdraws that.
void TClickRect::setKeyboardButton(bool on, bool enterClicks) {
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    m_enterClicks = enterClicks;
    if (on)
        setActsAsButton(true);
}

void TClickRect::setActsAsButton(bool on) {
    m_button = on;
}

void TClickRect::click() {
    if (isEnabled())
        emit clicked();
}

void TClickRect::setFocusRing(bool on) {
    if (m_ring == on)
        return;
    m_ring = on;
    update();
}

void TClickRect::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool isEnter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // A held key clicks once, since its repeats are passed on. Keys not taken here, including
    // Enter when m_enterClicks is false, go to the base class, which leaves them for the parent
    // widget.
    if (focusPolicy() != Qt::NoFocus && !event->isAutoRepeat() &&
        (key == Qt::Key_Space || (isEnter && m_enterClicks))) {
        event->accept();
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TClickRect::setOpacity(double opacity) {
    m_opacity = qBound(0.0, opacity, 1.0);
    update();
}

QSize TClickRect::sizeHint() const {
    // A bare icon asks for its picture's size; anything else for what its layout needs.
    if (m_icon && m_lines.isEmpty() && !layout())
        return m_iconSize;
    return QWidget::sizeHint();
}

// Height of all lines when wrapped to the given width. The 10000 is just room to grow downwards.
// Gaps lie between lines only: three lines add 2 * 2 = 4 pixels, and no lines give 0.
int TClickRect::textHeight(int width) const {
    int height = 0;
    for (const TextLine& line : m_lines) {
        const QFontMetrics metrics(line.font);
        height += metrics.boundingRect(QRect(0, 0, width, 10000), kTextFlags, line.text).height();
    }
    return height + kLineGap * qMax(0, int(m_lines.size()) - 1);
}

void TClickRect::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);

    const QRectF area = QRectF(rect()).marginsRemoved(m_inset.toMarginsF());
    QPainterPath shape;
    shape.addRoundedRect(area, m_xRadius, m_yRadius);

    if (!m_gradientStops.isEmpty()) {
        // The stored points are fractions of the inset area: with left 10 and width 200, a start x
        // of 0.5 becomes 110.
        QLinearGradient gradient(
            area.left() + m_gradientStart.x() * area.width(), area.top() + m_gradientStart.y() * area.height(),
            area.left() + m_gradientEnd.x() * area.width(), area.top() + m_gradientEnd.y() * area.height());
        gradient.setStops(m_gradientStops);
        painter.fillPath(shape, gradient);
    } else if (m_fill.isValid()) {
        painter.fillPath(shape, m_fill);
    }
    if (m_picture && m_picture->isValid()) {
        // The clip keeps the picture inside the rounded corners; restoring lifts it again before
        // the content and focus mark are drawn.
        painter.save();
        painter.setClipPath(shape);
        m_picture->render(&painter, area);
        painter.restore();
    }
    paintContent(painter, area);
    if (m_ring || (hasFocus() && focusPolicy() != Qt::NoFocus)) {
        painter.setOpacity(1.0);
        // A pen straddles its path, so the path moves in by half the pen's width to keep the whole
        // stroke inside the area. With a width of 3, a corner radius of 8 becomes 6.5.
        const qreal half = kFocusWidth / 2;
        painter.setPen(QPen(kFocusColour, kFocusWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(half, half, -half, -half), qMax<qreal>(0, m_xRadius - half),
                                qMax<qreal>(0, m_yRadius - half));
    }
}

// The icon and the text lines, centred as one group: side by side or the icon above the lines.
void TClickRect::paintContent(QPainter& painter, const QRectF& area) {
    const bool hasIcon = m_icon && m_icon->isValid();
    if (!hasIcon && m_lines.isEmpty())
        return;
    if (hasIcon && m_lines.isEmpty()) {
        // Without a valid icon size, a lone icon fills the area.
        const QSizeF size = m_iconSize.isValid() ? QSizeF(m_iconSize) : area.size();
        QRectF iconRect(QPointF(), size);
        iconRect.moveCenter(area.center());
        m_icon->render(&painter, iconRect);
        return;
    }

    const QSizeF iconSize = hasIcon ? QSizeF(m_iconSize) : QSizeF();
    const int gap = hasIcon ? kIconTextGap : 0;
    int textWidth = int(area.width()) - 2 * kTextPadding;
    if (m_arrangement == Arrangement::IconBeside) {
        textWidth -= int(iconSize.width()) + gap;
        int natural = 0;
        for (const TextLine& line : m_lines)
            natural = qMax(natural, QFontMetrics(line.font).horizontalAdvance(line.text));
        // Shrinks the text column to its longest line so that icon and text centre as one group.
        // In an area 200 wide with a 32-wide icon, 200 - 12 - 40 leaves 148; a longest line of 90
        // gives 91, and the group of 131 starts 34.5 from the left. Longer lines keep the 148 and
        // wrap.
        textWidth = qMin(textWidth, natural + 1);
    }
    const int linesHeight = textHeight(textWidth);

    QRectF iconRect;
    QRectF textRect;
    if (m_arrangement == Arrangement::IconBeside) {
        const qreal groupWidth = iconSize.width() + gap + textWidth;
        const qreal left = area.left() + (area.width() - groupWidth) / 2;
        iconRect = QRectF(QPointF(left, area.center().y() - iconSize.height() / 2), iconSize);
        textRect = QRectF(left + iconSize.width() + gap, area.center().y() - linesHeight / 2.0, textWidth, linesHeight);
    } else {
        // Anchored at the top, so that neighbouring buttons line their icons up whatever their texts.
        const qreal groupHeight = iconSize.height() + gap + linesHeight;
        // A group 80 high in an area 120 high starts at 20, centred; in an area 160 high centring
        // would give 40, so it stops at 24. A group taller than the area gives a negative offset
        // and overflows equally at top and bottom.
        const qreal top = area.top() + qMin(kIconTopPadding, (area.height() - groupHeight) / 2);
        iconRect = QRectF(QPointF(area.center().x() - iconSize.width() / 2, top), iconSize);
        textRect = QRectF(area.left() + kTextPadding, top + iconSize.height() + gap, textWidth, linesHeight);
    }
    if (hasIcon)
        m_icon->render(&painter, iconRect);

    qreal y = textRect.top();
    for (const TextLine& line : m_lines) {
        painter.setFont(line.font);
        painter.setPen(line.color);
        const QRectF bounds =
            QFontMetricsF(line.font).boundingRect(QRectF(0, 0, textRect.width(), 10000), kTextFlags, line.text);
        painter.drawText(QRectF(textRect.left(), y, textRect.width(), bounds.height()), kTextFlags, line.text);
        y += bounds.height() + kLineGap;
    }
}

void TClickRect::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The base handler is not called for the left button: it would ignore the event and hand the
    // press to the parent, and the release would not come here.
    m_leftDown = true;
    emit pressed(event->globalPosition().toPoint());
}

void TClickRect::mouseMoveEvent(QMouseEvent* event) {
    if (m_leftDown)
        emit dragged(event->globalPosition().toPoint());
    QWidget::mouseMoveEvent(event);
}

void TClickRect::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the signal goes out and even when no click results, so the next move is not
    // taken for a drag. The enabled check matters because the rectangle may have been disabled
    // since the press.
    const bool wasDown = std::exchange(m_leftDown, false);
    // A click is a press and a release on the rectangle; sliding off before releasing cancels it.
    if (wasDown && isEnabled() && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TClickRect::enterEvent(QEnterEvent* event) {
    // Qt still reports the pointer over a disabled widget; a disabled rectangle should not light up.
    if (isEnabled())
        emit mouseEntered();
    QWidget::enterEvent(event);
}

// Also while disabled: a rectangle lit up under the pointer and disabled before the pointer left must
// still hear that it has gone. Whoever listens decides the look of the rectangle's state.
void TClickRect::leaveEvent(QEvent* event) {
    emit mouseLeft();
    QWidget::leaveEvent(event);
}

} // namespace scpc
