#pragma once

#include "views/VeiledDialog.h"
#include "views/View.DialogParts.h"
#include "workflow/ComplementCollection.h"

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;

namespace scpc {

class TClickRect;

// The complementary data of one consultation: only the groups that the request (wOpcoes, e.g.
// ";DadosCheque-0257;Valor-0060;X_Anvisa") names, stacked in a fixed order and sized by the heights the
// request gives. Cheque fields are zero-filled and their check digits computed as the operator leaves
// them; the bank code is looked up in BancoLogado. The answer is the dialog's result: 1 "Prosseguir",
// 0 "Retornar" or the close icon. Nothing is validated on the way out.
class TFrmComplemento : public TVeiledDialog, public ComplementWindow {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 474;
    static constexpr int kBarsHeight = 102;
    static constexpr int kOptionsHeight = 335;
    static constexpr int kOptionRowHeight = 30;

    // Raises ScpcError when a group's height in the request is missing or not a number.
    TFrmComplemento(QWidget* AOwner, const QString& wOpcoes, const QString& BancoLogado);
    ~TFrmComplemento() override;

    QWidget* lySair = nullptr;
    TClickRect* Image1 = nullptr;

    QWidget* lyDadosCheque = nullptr;
    QWidget* lyDadosValor = nullptr;
    QWidget* lyDadosCEP = nullptr;
    QWidget* lyDadosFone = nullptr;
    QWidget* lyDadosEMail = nullptr;
    QWidget* lyDadosNascimento = nullptr;
    QWidget* lyDadosRazao = nullptr;
    QWidget* lyDadosScore = nullptr;
    QWidget* lyDadosExibir = nullptr;

    QLineEdit* eComp = nullptr;
    QLineEdit* eBanco = nullptr;
    QLabel* lbDescricaoBanco = nullptr;
    QLineEdit* eAgencia = nullptr;
    QLineEdit* eDV = nullptr;
    QLineEdit* eC1 = nullptr;
    QLineEdit* eConta = nullptr;
    QLineEdit* eC2 = nullptr;
    QLineEdit* eCheque = nullptr;
    QLineEdit* eC3 = nullptr;
    QLineEdit* eQuantidade = nullptr;
    QLineEdit* eData = nullptr;
    QLineEdit* eValor = nullptr;
    QLineEdit* eCEP = nullptr;
    QLineEdit* eDDD = nullptr;
    QLineEdit* eFone = nullptr;
    QLineEdit* eEmail = nullptr;
    QLineEdit* eNascimento = nullptr;
    QLineEdit* eRazao = nullptr;
    QLabel* lbRazao = nullptr;
    QComboBox* cbScore = nullptr;

    TSwitch* swQuadroSocial = nullptr;
    TSwitch* swQuadroSocialRestr = nullptr;
    TSwitch* swParticipacao = nullptr;
    TSwitch* swParticipacaoRestr = nullptr;
    TSwitch* swDecisao = nullptr;
    TSwitch* swFaturamento = nullptr;
    TSwitch* swLinhaCredito = nullptr;
    TSwitch* swAnvisa = nullptr;
    TSwitch* swMesmoEndereco = nullptr;
    TSwitch* swFolhaCheque = nullptr;

    QWidget* lyBotao = nullptr;
    TClickRect* Rectangle22 = nullptr; // "Retornar"
    TClickRect* Rectangle9 = nullptr;  // "Prosseguir"

    // ComplementWindow
    ComplementFields Fields() const override;
    void SetFields(const ComplementFields& fields) override;
    // Pads the bank code to three digits and looks it up; a rejected code is reported and the focus
    // goes back to eBanco. Raises ScpcError when the database fails.
    void eBancoExit() override;
    bool Execute() override;

    void eAgenciaExit();
    void eContaExit();
    void eChequeExit();

    // Shows the bank's name (or nothing) and tells whether the code is acceptable: registered, or
    // "000". An unacceptable code is reported to the operator. Raises ScpcError when the database fails.
    bool VerificarBanco(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildGroups();
    void SizeForRequest();
    void ConnectHandlers();
    QList<QLineEdit*> WatchedFields() const;
    void FieldLeft(QObject* field);
    void ReturnFocusToBank();
    void Rectangle9Click();
    void Image1Click();

    QString m_wOpcoes;
    QString m_bancoLogado;
    // The option rows in list order, each with its switch.
    QList<QWidget*> m_optionRows;
    QList<TSwitch*> m_switches;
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
