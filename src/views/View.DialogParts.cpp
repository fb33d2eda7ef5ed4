/*
 * Builds the parts that dialog cards share: a top bar with a close icon, a filled button, a bottom
 * bar holding two buttons, and a painted on/off switch. The builders only create and arrange
 * widgets under the parent they are given; no click is connected here, so the caller must connect
 * the icon and the buttons itself. Buttons are made first and then handed to the bottom bar, which
 * takes them over as children.
 */
#include "views/View.DialogParts.h"

#include "views/ClickRect.h"
#include "views/View.uSerasa.Ui.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPainter>

namespace scpc {

// Clears the style's default margins and spacing, and hands the same layout back so that the call
// can wrap a new expression.
QBoxLayout* NoMargins(QBoxLayout* layout) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

namespace {

const QColor kButtonFill(0xC3, 0xE6, 0xF9);
const QColor kButtonText(0x1C, 0x6E, 0xC6);

} // namespace

// An owner that is a widget yields its top-level window, anything else the active window; the
// result is null when the application has none active.
QWidget* DialogOwner(QObject* owner) {
    if (auto* widget = qobject_cast<QWidget*>(owner))
        return widget->window();
    return QApplication::activeWindow();
}

// The icon comes back through closeIcon, which is written unconditionally and so must point to a
// valid variable.
QWidget* MakeDialogTopBar(QWidget* card, const char* barName, TClickRect** closeIcon) {
    auto* bar = new QWidget(card);
    bar->setObjectName(QLatin1String(barName));
    bar->setFixedHeight(20);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 3, 6, 0);
    row->addStretch(1);
    auto* icon = new TClickRect(bar);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setFixedSize(17, 17);
    icon->setPicture(QStringLiteral(":/icons/close.svg"));
    icon->setCursor(Qt::PointingHandCursor);
    icon->setActsAsButton(true);
    icon->setToolTip(QStringLiteral("Fechar"));
    row->addWidget(icon, 0, Qt::AlignTop);
    *closeIcon = icon;
    return bar;
}

TClickRect* MakeDialogButton(QWidget* parent, const char* name, const QString& text, const QString& icon) {
    auto* button = new TClickRect(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(150, 52);
    button->setFill(kButtonFill);
    button->setCornerRadius(7);
    button->setShadow(QColor(0, 0, 0, 60), 12, QPointF(0, 2));
    button->setCursor(Qt::PointingHandCursor);
    button->setActsAsButton(true);
    button->setIcon(icon, QSize(22, 22));
    button->addTextLine(text, Roboto(16, QFont::DemiBold), kButtonText);
    return button;
}

QWidget* MakeDialogBottomBar(QWidget* card, const char* barName, TClickRect* left, TClickRect* right) {
    auto* bar = new QWidget(card);
    bar->setObjectName(QLatin1String(barName));
    bar->setFixedHeight(82);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 0, 20, 0);
    // Whatever parent the buttons were made with, the bar owns them from here on.
    left->setParent(bar);
    right->setParent(bar);
    row->addWidget(left, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(right, 0, Qt::AlignVCenter);
    return bar;
}

TSwitch::TSwitch(QWidget* parent) : QAbstractButton(parent) {
    // QAbstractButton is not checkable by default; without this a click would leave isChecked()
    // unchanged.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

QSize TSwitch::sizeHint() const {
    return {44, 22};
}

void TSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? QColor(0x42, 0x85, 0xF4) : QColor(0xC8, 0xC8, 0xC8));
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() + 4;
    // At 44 by 22 the track spans x 1 to 43 and is 16 high, so the knob is 20 wide: it starts at
    // 24 when checked and at 0 when not, reaching the widget's edge either way.
    const qreal x = isChecked() ? track.right() - knob + 1 : track.left() - 1;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.drawEllipse(QRectF(x, (height() - knob) / 2, knob, knob));
    if (hasFocus()) {
        // The knob's white brush is still set; the ring would otherwise fill over the whole
        // switch.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x1C, 0x6E, 0xC6), 1.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), height() / 2.0, height() / 2.0);
    }
}

} // namespace scpc
