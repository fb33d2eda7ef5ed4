#pragma once

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace scpc {

class TClickRect;
class TSwitch;

// The controls of the complement window, built on its card: the top bar, the nine groups in their fixed
// order, all shown (the window hides the ones its request does not name and sizes the card), the bottom
// bar. Every control carries its name as its objectName.
struct TFrmComplementoUi {
    static constexpr int kCardWidth = 474;
    static constexpr int kBarsHeight = 102;    // the top and the bottom bar together
    static constexpr int kOptionsHeight = 335; // the report options with every row shown
    static constexpr int kOptionRowHeight = 30;

    // One report option's row with its switch, and the request token that shows the row.
    struct OptionRow {
        QWidget* row = nullptr;
        TSwitch* toggle = nullptr;
        QString token;
    };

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
    // The report options top to bottom.
    QList<OptionRow> options;

    QWidget* lyBotao = nullptr;
    TClickRect* Rectangle22 = nullptr; // "Retornar"
    TClickRect* Rectangle9 = nullptr;  // "Prosseguir"

    // Builds the controls on the card (rctModal) into its column.
    void setupUi(TClickRect* rctModal, QVBoxLayout* card);
};

} // namespace scpc
