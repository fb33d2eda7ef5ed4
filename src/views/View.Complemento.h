#pragma once

#include "views/VeiledDialog.h"
#include "views/View.Complemento.Ui.h"
#include "workflow/ComplementCollection.h"

class QLineEdit;

namespace scpc {

// The complementary data of one consultation: only the groups that the request (wOpcoes, e.g.
// ";DadosCheque-0257;Valor-0060;X_Anvisa") names, stacked in a fixed order and sized by the heights the
// request gives. Cheque fields are zero-filled and their check digits computed as the operator leaves
// them; the bank code is looked up in BancoLogado. The answer is the dialog's result: 1 "Prosseguir",
// 0 "Retornar" or the close icon. Nothing is validated on the way out.
class TFrmComplemento : public TVeiledDialog, public ComplementWindow {
    Q_OBJECT
public:
    // Raises ScpcError when a group's height in the request is missing or not a number.
    TFrmComplemento(QWidget* AOwner, const QString& wOpcoes, const QString& BancoLogado);
    ~TFrmComplemento() override;

    // ComplementWindow
    ComplementFields Fields() const override;
    void SetFields(const ComplementFields& fields) override;
    // Pads the bank code to three digits and looks it up; a rejected code is reported and the focus
    // goes back to eBanco. Raises ScpcError when the database fails.
    void eBancoExit() override;
    bool Execute() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;
    void showEvent(QShowEvent* event) override;

private:
    void SizeForRequest();
    void ConnectHandlers();
    QList<QLineEdit*> WatchedFields() const;
    void FieldLeft(QObject* field);
    void eAgenciaExit();
    void eContaExit();
    void eChequeExit();
    // Shows the bank's name (or nothing) and tells whether the code is acceptable: registered, or
    // "000". An unacceptable code is reported to the operator. Raises ScpcError when the database fails.
    bool VerificarBanco(const QString& code);
    void ReturnFocusToBank();
    void Rectangle9Click();
    void Image1Click();

    TFrmComplementoUi ui;
    QString m_wOpcoes;
    QString m_bancoLogado;
    bool m_shownOnce = false;
    // Set while the focus is put back into eBanco, so the field it leaves runs no leave action.
    bool m_returningToBank = false;
    bool m_closing = false;
};

// Makes the complement window (and the decision confirmation) open the real windows, for the life of
// the program.
void InstallComplementoWindow();
void InstallDialogWindows();

} // namespace scpc
