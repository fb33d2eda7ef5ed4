#pragma once

#include <QDialog>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;

namespace scpc {

class TClickRect;
class TLottieIcon;

// The alert: a dim veil over the whole screen with a white card holding an animated icon, the message
// and "Ok". Enter or "Ok" closes it; it frees itself once closed.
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

private:
    void Button1Click();
    void FormKeyDown(QKeyEvent* event);
};

// Makes ShowAlert open the alert window, modal over its owner's window.
void InstallAlertWindow();

} // namespace scpc
