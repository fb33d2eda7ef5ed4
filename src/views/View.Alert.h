#pragma once

#include "views/VeiledDialog.h"
#include "workflow/Dialogs.h"

class QLabel;
class QPropertyAnimation;
class QPushButton;

namespace scpc {

class TLottieIcon;

// The alert: a dim veil over the owner's window (the whole screen when there is no owner) with a white
// card holding an animated icon, the message and "Ok". Enter or "Ok" closes it; it frees itself once
// closed.
class TFrmAlert : public TVeiledDialog {
    Q_OBJECT
public:
    // kind "error", "success" or "carregando" shows that icon; any other kind shows none.
    TFrmAlert(QWidget* AOwner, const QString& mensagem, const QString& tipo);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Button1Click();
    void FormKeyDown(QKeyEvent* event);

    QWidget* body = nullptr;
    QWidget* icon = nullptr;
    TLottieIcon* success = nullptr;
    TLottieIcon* error = nullptr;
    TLottieIcon* carregando = nullptr;
    QLabel* lblTexto = nullptr;
    QWidget* Layout1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPropertyAnimation* createAnimationO = nullptr;
};

// What makes ShowAlert open the alert window, modal over its owner's window.
AlertPresenter AlertWindowPresenter();

// Installs AlertWindowPresenter for the life of the program.
void InstallAlertWindow();

} // namespace scpc
