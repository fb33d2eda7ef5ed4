#pragma once

#include <QAbstractButton>

class QBoxLayout;

namespace scpc {

class TClickRect;

// The layout with no margins and no spacing, for chaining: the windows set every gap themselves.
QBoxLayout* NoMargins(QBoxLayout* layout);

// The owner widget a dialog factory was handed (the active window when it is not a widget).
QWidget* DialogOwner(QObject* owner);

// The close icon at the right of a card's 20-high top bar; gives the bar.
QWidget* MakeDialogTopBar(QWidget* card, const char* barName, TClickRect** closeIcon);

// A light blue card button (150 x 52) with an icon and its label.
TClickRect* MakeDialogButton(QWidget* parent, const char* name, const QString& text, const QString& icon);

// The card's 82-high bottom bar: "Retornar" (Rectangle22) at the left, the answer button at the right.
QWidget* MakeDialogBottomBar(QWidget* card, const char* barName, TClickRect* left, TClickRect* right);

// An on/off switch: a rounded track with a sliding knob.
class TSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit TSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace scpc
