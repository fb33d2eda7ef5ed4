#pragma once

#include "model/ComplementData.h"
#include "model/QueryType.h"
#include "workflow/Dialogs.h"

#include <QString>

class QObject;

namespace scpc {

struct ConsultationRun;

// The complement window's contents, named after its controls: what it is pre-filled with and what the
// operator leaves in it. A new value holds the window's initial contents.
struct ComplementFields {
    QString eComp = QStringLiteral("018");
    QString eBanco;
    QString lbDescricaoBanco;
    QString eAgencia;
    QString eDV;
    QString eC1;
    QString eConta;
    QString eC2;
    QString eCheque;
    QString eC3;
    QString eQuantidade = QStringLiteral("1");
    QString eData;
    QString eValor;
    QString eCEP;
    QString eDDD;
    QString eFone;
    QString eEmail;
    QString eNascimento;
    QString eRazao;
    // The chosen item of cbScore ("2. Score com 12 meses"); empty when the list holds no item.
    QString cbScore;
    bool swQuadroSocial = false;
    bool swQuadroSocialRestr = false;
    bool swParticipacao = false;
    bool swParticipacaoRestr = false;
    bool swDecisao = false;
    bool swFaturamento = false;
    bool swLinhaCredito = false;
    bool swAnvisa = false;
    bool swMesmoEndereco = false;
    bool swFolhaCheque = false;
};

// One complement window as the collection step drives it: the real window, or a scripted one in tests.
class ComplementWindow {
public:
    virtual ~ComplementWindow() = default;
    virtual ComplementFields Fields() const = 0;
    virtual void SetFields(const ComplementFields& fields) = 0;
    // The bank field's leave action: the code is zero-padded and looked up; an unregistered code is
    // reported to the operator. A database failure raises ScpcError.
    virtual void eBancoExit() = 0;
    // Shows the window modally and waits; true when the operator chose "Prosseguir".
    virtual bool Execute() = 0;
};

// True when the type asks for any complementary value (its RG flag included).
bool NeedsComplement(const QueryType& type);

// The groups the complement window shows for the type: one token per flag set, in the window's order
// (";DadosCheque-0257;Valor-0060;X_Anvisa", say).
QString BuildComplementRequest(const QueryType& type);

// The score option that heads a cbScore item ("3. Score com 18 meses" gives 3); -1 for no item.
int ScoreOptionOf(const QString& item);

// Lays the cheque data handed over by the host ("comp;bank;branch;DV;C1;account;C2;cheque;C3;amount;date")
// into the window's fields. Without a bank code only the compensation code is taken. Raises ScpcError
// when a bank code is given and the amount is not a number.
void ApplyChequeData(const QString& chequeData, ComplementFields& fields);

// Copies what the operator left in the window into the complementary values (every field, shown or not).
void CopyComplementFields(const ComplementFields& fields, ComplementData& data);

// What the window starts with: its initial contents, with the customer's values in the groups the
// request shows (postcode, phone, e-mail, birth date, name).
ComplementFields StartingFields(const QString& wOpcoes, const ComplementData& known);

// Runs one complement window for a request: pre-fills it (the known values, then the host's cheque data
// followed by the bank's leave action), shows it and, on "Prosseguir", copies every field into data and
// gives true. Going back leaves data alone. Raises ScpcError before showing anything when the cheque
// data cannot be used or the bank lookup fails.
bool DriveComplementWindow(ComplementWindow& window, const ComplementWindowRequest& request, ComplementData& data);

// The collection step of a consultation: runs the complement window for the chosen type through the
// dialog factory; true when the operator chose "Prosseguir" (run.Complement then holds the window's
// fields). Going back turns cheque mode into consultation mode and gives false.
bool CollectComplement(QObject* owner, ConsultationRun& run);

} // namespace scpc
