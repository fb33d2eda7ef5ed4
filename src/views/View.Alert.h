#pragma once

#include "workflow/Dialogs.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QRect>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;

namespace scpc {

class TClickRect;
class TLottieIcon;
class TOwnerCover;

// The alert: a dim veil over the owner's window (the whole screen when there is no owner) with a white
// card holding an animated icon, the message and "Ok". Enter or "Ok" closes it; it frees itself once
// closed. The window is opaque: it paints a picture of what it covers and the veil over that, so it
// looks the same on a desktop with or without a compositor.
class TFrmAlert : public QDialog {
    Q_OBJECT
public:
    // kind "error", "success" or "carregando" shows that icon; any other kind shows none.
    TFrmAlert(QWidget* AOwner, const QString& mensagem, const QString& tipo);

    TClickRect* Rectangle1 = nullptr;
    TClickRect* rctModal = nullptr;
    QWidget* body = nullptr;
    QWidget* icon = nullptr;
    TLottieIcon* success = nullptr;
    TLottieIcon* error = nullptr;
    TLottieIcon* carregando = nullptr;
    QLabel* lblTexto = nullptr;
    QWidget* Layout1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPropertyAnimation* createAnimationO = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Button1Click();
    void FormKeyDown(QKeyEvent* event);
    TOwnerCover* m_cover = nullptr;
};

// What a veiled modal window covers: the area in global coordinates and a picture of what the operator
// sees there now (the owner's window over the windows it belongs to, or the screen without an owner).
// The other dialog windows dim the same picture.
struct Backdrop {
    QRect area;
    QPixmap picture;
};
Backdrop CaptureBehind(QWidget* owner);

// Keeps a veiled window over its owner's window: it takes the picture the window paints under its veil
// and the area it covers, before the window shows, and again whenever the owner moves or changes size
// (without a window manager the program fills the screen a moment after start, when cheque mode may
// already have opened a dialog).
class TOwnerCover : public QObject {
public:
    TOwnerCover(QWidget* veiled, QWidget* owner);
    const QPixmap& Picture() const { return m_backdrop.picture; }
    // What the veiled window covers, in global coordinates.
    QRect Area() const { return m_backdrop.area; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Cover();

    QWidget* m_veiled;
    QPointer<QWidget> m_owner;
    Backdrop m_backdrop;
};

// What makes ShowAlert open the alert window, modal over its owner's window.
AlertPresenter AlertWindowPresenter();

// Installs AlertWindowPresenter for the life of the program.
void InstallAlertWindow();

} // namespace scpc
