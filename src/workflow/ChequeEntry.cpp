/*
 * Fills cheque numbers with zeros, works out their check digits and decides whether a bank code
 * may be used. No state is kept, and the digit functions and the lookup take numbers as given, so
 * padding has to come first.
 */
#include "workflow/ChequeEntry.h"

#include "controller/CMC7.h"
#include "controller/Controller.Tools.h"
#include "dao/DAO.Banks.h"

namespace scpc {

const QString kBancoNaoCadastrado = QStringLiteral("Este Código do Banco não esta Cadastrado !!!");

namespace {
const QString kNoBank = QStringLiteral("000");
} // namespace

QString PadBankCode(const QString& banco) {
    return CompletarZerosEsquerda(banco, 3);
}

QString PadBranch(const QString& agencia) {
    return CompletarZerosEsquerda(agencia, 4);
}

QString PadAccount(const QString& conta) {
    return CompletarZerosEsquerda(conta, 10);
}

QString PadChequeNumber(const QString& cheque) {
    return CompletarZerosEsquerda(cheque, 6);
}

QString BranchCheckDigit(const QString& agencia, const QString& banco) {
    return QString(TCMC7::Modulo11I(agencia, banco));
}

// The parts are joined without separators, so their widths matter: "018", "001" and "1234" are
// checked as "0180011234".
QString C1CheckDigit(const QString& comp, const QString& banco, const QString& agencia) {
    return QString(TCMC7::DvsLinha1(comp + banco + agencia));
}

QString C2CheckDigit(const QString& conta) {
    return QString(TCMC7::DvsLinha1(conta));
}

QString C3CheckDigit(const QString& cheque) {
    return QString(TCMC7::DvsLinha1(cheque));
}

bool BankCodeAccepted(const QString& code, bool registered) {
    return registered || code == kNoBank;
}

// The lookup runs for "000" too, so a database failure also reaches the caller for that code. An
// unpadded "0" does not count as "000".
BankCheck VerifyBankCode(const QString& code, const QString& BancoLogado) {
    const BankLookup bank = LookUpBank(code, BancoLogado);
    return {bank.Name, BankCodeAccepted(code, bank.Found)};
}

} // namespace scpc
