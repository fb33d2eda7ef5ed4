#pragma once

#include "model/ComplementData.h"

#include <QString>

namespace scpc {

// The CSR10C line's length: the bureau reads each field at its fixed position.
inline constexpr int kSocketRequestLength = 300;

// Everything the CSR10C line is built from, handed over by the caller: this layer does not see the
// window or the run.
struct SocketRequestInput {
    QString OperatorName;     // of the launch context
    QString MemberCode;       // the store's member code at the bureau
    QString SocketPassword;   // the socket interface's password
    QString DefaultScoreCode; // used when no score option was chosen
    QString ConsultationCode; // STR_CODIGO_SCPC of the chosen type
    QString DocumentDigits;   // the consulted document without punctuation
    bool IsCpf = true;        // the CPF radio button is checked
    ComplementData Complement;
};

// The fill character repeated up to width, then the text; a text as long as width or longer is
// returned unchanged.
QString CompletarEsquerda(const QString& text, QChar fill, int width);

// "CPF" or "CNPJ" followed by the digits, laid into 20 characters.
QString CampoDocumento(const QString& documentDigits, bool isCpf);

// "ddmmyyyy", or "00000000" for an empty date or one starting with a blank. A text that is not a
// date raises ScpcError.
QString CampoData(const QString& dateText);

// Bank, agency, account, account check digit, cheque number and cheque check digit: 33 characters.
// A value longer than its sub-field (leading zeros aside) raises ScpcError naming it.
QString CampoCheque(const ComplementData& data);

// The bureau's score code for the score option chosen; the default code when none was, zero-filled
// on the left to two characters ("00" when there is none).
QString CampoScore(int scoreOption, const QString& defaultScoreCode);

// The amount in cents, 11 digits, "00000000000" for an empty, zero or negative amount. An amount that
// is not a number, or of more than 11 digits in cents, raises ScpcError.
QString CampoValor(const QString& amountText);

// The CSR10C line: 22 fields joined without separators, always kSocketRequestLength characters. No line
// end. Telephone and postcode go as their digits only. A numeric value longer than its field (leading
// zeros aside) raises ScpcError naming the field, so that no line with shifted fields is ever sent.
QString MontarRequisicaoSocket(const SocketRequestInput& input);

// The same line with the password's eight positions masked, for keeping with the consultation: the
// length and every other field are those of the line that went to the bureau.
QString RequisicaoSocketParaGravar(const SocketRequestInput& input);

} // namespace scpc
