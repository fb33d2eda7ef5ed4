#include "scpc/socket/SocketRequest.h"

#include "controller/Controller.Tools.h"
#include "controller/FormatSettings.h"
#include "controller/ScpcError.h"
#include "scpc/socket/SocketLineReader.h"

#include <QRegularExpression>
#include <cmath>

namespace scpc {

namespace {

const QString kBlank = QStringLiteral(" ");

QString Zeros(int count) {
    return QString(count, u'0');
}

enum class Unit { Position, Digit };

QString Width(int width, Unit unit) {
    if (unit == Unit::Digit)
        return width == 1 ? QStringLiteral("1 dígito") : QStringLiteral("%1 dígitos").arg(width);
    return width == 1 ? QStringLiteral("1 posição") : QStringLiteral("%1 posições").arg(width);
}

// A numeric field: right-aligned, "0" on the left. The bureau reads the line by position, so a value
// wider than its field would move every later field: it stops the consultation instead, unless only
// leading zeros are in excess. The message opens with name and shows the value as the operator knows it.
QString CampoNumerico(const QString& value, int width, const QString& name, const QString& shown,
                      Unit unit = Unit::Position) {
    QString text = value;
    while (text.size() > width && text.startsWith(u'0'))
        text.remove(0, 1);
    if (text.size() > width)
        throw ScpcError(QStringLiteral("%1 tem mais de %2 ('%3'): a consulta não foi enviada.")
                            .arg(name, Width(width, unit), shown));
    return CompletarZerosEsquerda(text, width);
}

QString CampoNumerico(const QString& value, int width, const QString& name) {
    return CampoNumerico(value, width, name, value);
}

// Telephone and postcode come as typed or as the customer's record fills them ("13.015002"); only their
// digits go to the bureau.
QString CampoDigitos(const QString& value, int width, const QString& name) {
    QString digits;
    for (const QChar c : value)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return CampoNumerico(digits, width, name, value, Unit::Digit);
}

} // namespace

QString CompletarEsquerda(const QString& text, QChar fill, int width) {
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), fill) + text;
}

QString CampoDocumento(const QString& documentDigits, bool isCpf) {
    const QString prefix = isCpf ? QStringLiteral("CPF") : QStringLiteral("CNPJ");
    return CompletarDireita(prefix + documentDigits, 20);
}

QString CampoData(const QString& dateText) {
    if (dateText.isEmpty() || dateText.at(0) == u' ')
        return Zeros(8);
    return StrToDate(dateText).toString(QStringLiteral("ddMMyyyy"));
}

QString CampoCheque(const ComplementData& data) {
    return CampoNumerico(data.Banco, 3, QStringLiteral("O banco do cheque")) +
           CampoNumerico(data.Agencia, 5, QStringLiteral("A agência do cheque")) +
           CampoNumerico(data.Conta, 15, QStringLiteral("A conta do cheque")) +
           CampoNumerico(data.C2, 1, QStringLiteral("O dígito da conta do cheque")) +
           CampoNumerico(data.Cheque, 8, QStringLiteral("O número do cheque")) +
           CampoNumerico(data.C3, 1, QStringLiteral("O dígito do número do cheque"));
}

QString CampoScore(int scoreOption, const QString& defaultScoreCode) {
    switch (scoreOption) {
    case 0:
        return QStringLiteral("00");
    case 1:
        return QStringLiteral("07");
    case 2:
        return QStringLiteral("57");
    case 3:
        return QStringLiteral("19");
    default:
        // Zero-filled like the line's other numeric fields, so a store without a default code asks for
        // "00", no score; the code is the first two characters of its configuration.
        return CompletarZerosEsquerda(defaultScoreCode.left(2), 2);
    }
}

QString CampoValor(const QString& amountText) {
    if (amountText.isEmpty())
        return Zeros(11);
    // The complement window writes amounts of a thousand and more with thousands points; a text grouped
    // exactly that way is read without them, anything else goes to the strict conversion as it is.
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3})+(,\\d*)?$"));
    const double amount =
        StrToFloat(grouped.match(amountText).hasMatch() ? RemoverPontos(amountText) : amountText);
    if (!(amount > 0))
        return Zeros(11);
    // Whole cents, so that rounding happens once, on the amount, and not again on its parts.
    const double cents = std::round(amount * 100.0);
    const QString digits = QString::number(cents, 'f', 0);
    const QString whole = CompletarZerosEsquerda(digits.left(std::max<qsizetype>(digits.size() - 2, 0)), 4);
    const QString fraction = CompletarZerosEsquerda(digits.right(2), 2);
    if (whole.size() + fraction.size() > 11)
        throw ScpcError(QStringLiteral("O valor '%1' é maior que o SCPC aceita (até 999.999.999,99): a consulta "
                                       "não foi enviada.")
                            .arg(amountText));
    return CompletarZerosEsquerda(whole + fraction, 11);
}

namespace {

QString BuildLine(const SocketRequestInput& in, const QString& passwordField) {
    const ComplementData& c = in.Complement;
    static const QString memberCode = QStringLiteral("O código de associado do SCPC (configuração 126)");
    static const QString quantity = QStringLiteral("A quantidade de cheques");
    static const QString areaCode = QStringLiteral("O DDD do telefone");
    static const QString phone = QStringLiteral("O telefone");
    static const QString postcode = QStringLiteral("O CEP");
    QString line;
    line.reserve(kSocketRequestLength);
    line += QStringLiteral("CSR10C");                           // 1
    line += QStringLiteral("04");                               // 2
    line += CompletarDireita(in.OperatorName, 15);              // 3
    line += CampoNumerico(in.MemberCode, 8, memberCode);        // 4
    line += passwordField;                                      // 5
    line += CompletarDireita(in.ConsultationCode, 8);           // 6
    line += CampoDocumento(in.DocumentDigits, in.IsCpf);        // 7
    line += Replicar(kBlank, 20);                               // 8
    line += Replicar(kBlank, 20);                               // 9
    line += CompletarDireita(c.Razao, 50);                      // 10
    line += CampoData(c.Nascimento);                            // 11
    line += CampoData(c.DataCheque);                            // 12
    line += CampoCheque(c);                                     // 13
    line += CampoNumerico(c.Quantidade, 1, quantity);           // 14
    line += CampoScore(c.ScoreOption, in.DefaultScoreCode);     // 15
    line += CampoValor(c.Valor);                                // 16
    line += CompletarDireita(c.Email, 50);                      // 17
    line += CampoDigitos(c.DDD, 4, areaCode);                   // 18
    line += CampoDigitos(c.Fone, 9, phone);                     // 19
    line += CampoDigitos(c.CEP, 8, postcode);                   // 20
    line += kBlank;                                             // 21
    line += Replicar(kBlank, 8);                                // 22
    // Every field above has its fixed width; the bureau reads this line by position.
    Q_ASSERT(line.size() == kSocketRequestLength);
    // The line kept with the consultation and in the request log is the one the wire carries.
    return SocketWireText(line);
}

} // namespace

QString MontarRequisicaoSocket(const SocketRequestInput& input) {
    return BuildLine(input, CompletarDireita(input.SocketPassword, 8));
}

QString RequisicaoSocketParaGravar(const SocketRequestInput& input) {
    return BuildLine(input, kSenhaMascarada);
}

} // namespace scpc
