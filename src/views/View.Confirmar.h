#pragma once

#include "views/VeiledDialog.h"

class QLabel;

namespace scpc {

class TClickRect;

// Asks the operator to confirm the decision about to be recorded: "Liberado" or "Bloqueado" shows its
// block (any other text shows neither). The answer is the dialog's result: 1 confirmed ("Confirmar"),
// 0 back ("Retornar", the close icon or Escape). From the keyboard: Tab between the two buttons, Space
// presses the one with the focus; Enter answers nothing.
class TFrmConfirmar : public TVeiledDialog {
    Q_OBJECT
public:
    static constexpr int kDesignedHeight = 554;
    static constexpr int kDecisionBlockHeight = 156;

    TFrmConfirmar(QWidget* AOwner, const QString& wOpcoes);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Rectangle9Click();
    void Image1Click();

    QWidget* lySair = nullptr;
    TClickRect* Image1 = nullptr;
    QWidget* lyTitulo = nullptr;
    QWidget* lyBloqueado = nullptr;
    QWidget* lyLiberado = nullptr;
    QWidget* lyMensagem = nullptr;
    QWidget* lyBotao = nullptr;
    TClickRect* Rectangle22 = nullptr;
    TClickRect* Rectangle9 = nullptr;
};

// Makes the decision confirmation open this window, for the life of the program.
void InstallConfirmarWindow();

} // namespace scpc
