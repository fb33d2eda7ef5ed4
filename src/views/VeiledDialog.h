#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QRect>

class QVBoxLayout;

namespace scpc {

class TClickRect;

// The dialog windows' common frame: a modal window over its owner's window (the screen when there is
// none), dimmed by a black veil (Rectangle1), with a white card (rctModal) in its middle that holds the
// window's own controls.
// A translucent top-level window is drawn opaque black on a desktop without a compositor, so this window
// is opaque: it paints a picture of what it covers and the veil dims that picture. The picture and the
// place are taken again whenever the owner moves or changes size (without a window manager the program
// fills the screen a moment after start, when cheque mode may already have opened a dialog).
// The window is never smaller than its card. Escape does not close it by itself: a window that lets
// Escape go back ties the key to its own "Retornar", and the alert takes no Escape at all.
class TVeiledDialog : public QDialog {
    Q_OBJECT
public:
    // The card is cardWidth wide; its height is the window's to set.
    TVeiledDialog(QWidget* AOwner, double veilOpacity, int cardWidth);
    ~TVeiledDialog() override;

protected:
    TClickRect* Card() const { return m_card; }
    // The card's column, from its top bar down to its bottom bar.
    QVBoxLayout* CardColumn() const { return m_column; }
    // What the window covers, in global coordinates; empty when there is neither an owner nor a screen.
    QRect CoveredArea() const { return m_area; }
    // Puts the card's top left corner here, kept inside the window; from then on the card stays where it
    // was put instead of being centred.
    void MoveCard(const QPoint& topLeft);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Watcher;
    Watcher* m_watcher = nullptr;

    void Cover();
    void PlaceCard();

    TClickRect* m_veil = nullptr;
    TClickRect* m_card = nullptr;
    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_owner;
    QRect m_area;
    QPixmap m_picture;
    bool m_cardMoved = false;
};

} // namespace scpc
