#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPixmap>

class QVBoxLayout;

namespace scpc {

class TClickRect;
class TOwnerCover;

// A modal window that covers its owner's window (the screen when there is none) with a dim black veil
// and holds a centred white card. It paints a picture of what it covers under the veil instead of being
// translucent, so it looks the same with or without a compositor. Escape does not close it: every
// window of this kind has its own buttons.
class TVeiledDialog : public QDialog {
    Q_OBJECT
public:
    TVeiledDialog(QWidget* AOwner, double veilOpacity, int cardWidth);

    TClickRect* Rectangle1 = nullptr; // the veil
    TClickRect* rctModal = nullptr;   // the card

protected:
    // The card's column, from its top bar down to its bottom bar.
    QVBoxLayout* CardColumn() const { return m_column; }
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVBoxLayout* m_column = nullptr;
    TOwnerCover* m_cover = nullptr;
};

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
