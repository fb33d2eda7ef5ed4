#pragma once

#include <QString>

namespace scpc {

// What the cheque fields of the complement window become as the operator leaves them, kept apart from
// the controls: each number is zero-filled to its width and the check digits printed on the cheque are
// worked out from the filled numbers.

extern const QString kBancoNaoCadastrado; // "Este Código do Banco não esta Cadastrado !!!"

// Zero-filled on the left to the field's width; a longer text, or one with letters, is kept as it is.
QString PadBankCode(const QString& banco);      // 3
QString PadBranch(const QString& agencia);      // 4
QString PadAccount(const QString& conta);       // 10
QString PadChequeNumber(const QString& cheque); // 6

// The check digits, one character each. A number holding anything but digits raises ScpcError.
// DV: the branch's own digit, which depends on the bank ("X" at 001, "P" at 237 where others get "0").
QString BranchCheckDigit(const QString& agencia, const QString& banco);
// C1: over compensation code, bank and branch written one after the other.
QString C1CheckDigit(const QString& comp, const QString& banco, const QString& agencia);
// C2: over the account.
QString C2CheckDigit(const QString& conta);
// C3: over the cheque number.
QString C3CheckDigit(const QString& cheque);

// A bank code may be used when the host's register holds it; "000" (no bank given) always may.
bool BankCodeAccepted(const QString& code, bool registered);

struct BankCheck {
    QString Name; // the registered name; empty when the code is not registered
    bool Accepted = false;
};

// Looks the code up as it stands (the caller pads it) in the bank register of the host database
// BancoLogado. Raises ScpcError when the database fails.
BankCheck VerifyBankCode(const QString& code, const QString& BancoLogado);

} // namespace scpc
