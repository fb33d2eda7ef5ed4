#pragma once

#include "dao/ComplementData.h"
#include "dao/DAO.Catalogue.h"

#include <QString>

#include <functional>
#include <memory>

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

// Builds a complement window for a request (wOpcoes) and the host database of its bank lookup.
using ComplementWindowFactory = std::function<std::unique_ptr<ComplementWindow>(
    QObject* AOwner, const QString& wOpcoes, const QString& BancoLogado)>;

// Installs the factory every collection goes through and returns the one it replaces.
ComplementWindowFactory SetComplementWindowFactory(ComplementWindowFactory factory);

// Puts a factory in place for its own lifetime and the previous one back afterwards.
class ScopedComplementWindowFactory {
public:
    explicit ScopedComplementWindowFactory(ComplementWindowFactory factory)
        : m_previous(SetComplementWindowFactory(std::move(factory))) {}
    ~ScopedComplementWindowFactory() { SetComplementWindowFactory(std::move(m_previous)); }
    ScopedComplementWindowFactory(const ScopedComplementWindowFactory&) = delete;
    ScopedComplementWindowFactory& operator=(const ScopedComplementWindowFactory&) = delete;

private:
    ComplementWindowFactory m_previous;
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

// Runs the complement window for the chosen type: pre-fills it from the complementary values and the
// host's cheque data, shows it and, on "Prosseguir", copies it into run.Complement and gives true.
// Going back leaves the values alone, turns cheque mode into consultation mode and gives false.
// Raises ScpcError (the window is then never shown) for unusable cheque data or a database failure.
bool CollectComplement(QObject* owner, ConsultationRun& run);

} // namespace scpc
