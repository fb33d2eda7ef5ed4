#include "scpc/socket/SocketRequest.h"

#include "controller/Controller.Tools.h"
#include "controller/FormatSettings.h"

#include <QRegularExpression>
#include <cmath>

namespace scpc {

namespace {

const QString kBlank = QStringLiteral(" ");

QString Zeros(int count) {
    return QString(count, u'0');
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
    return CompletarZerosEsquerda(data.Banco, 3) + CompletarZerosEsquerda(data.Agencia, 5) +
           CompletarZerosEsquerda(data.Conta, 15) + CompletarZerosEsquerda(data.C2, 1) +
           CompletarZerosEsquerda(data.Cheque, 8) + CompletarZerosEsquerda(data.C3, 1);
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
        return defaultScoreCode;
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
    return CompletarZerosEsquerda(whole + fraction, 11);
}

namespace {

QString BuildLine(const SocketRequestInput& in, const QString& passwordField) {
    const ComplementData& c = in.Complement;
    QString line;
    line.reserve(300);
    line += QStringLiteral("CSR10C");                           // 1
    line += QStringLiteral("04");                               // 2
    line += CompletarDireita(in.OperatorName, 15);              // 3
    line += CompletarZerosEsquerda(in.MemberCode, 8);           // 4
    line += passwordField;                                      // 5
    line += CompletarDireita(in.ConsultationCode, 8);           // 6
    line += CampoDocumento(in.DocumentDigits, in.IsCpf);        // 7
    line += Replicar(kBlank, 20);                               // 8
    line += Replicar(kBlank, 20);                               // 9
    line += CompletarDireita(c.Razao, 50);                      // 10
    line += CampoData(c.Nascimento);                            // 11
    line += CampoData(c.DataCheque);                            // 12
    line += CampoCheque(c);                                     // 13
    line += CompletarZerosEsquerda(c.Quantidade, 1);            // 14
    line += CampoScore(c.ScoreOption, in.DefaultScoreCode);     // 15
    line += CampoValor(c.Valor);                                // 16
    line += CompletarDireita(c.Email, 50);                      // 17
    line += CompletarEsquerda(c.DDD, u'0', 4);                  // 18
    line += CompletarEsquerda(c.Fone, u'0', 9);                 // 19
    line += CompletarEsquerda(c.CEP, u'0', 8);                  // 20
    line += kBlank;                                             // 21
    line += Replicar(kBlank, 8);                                // 22
    return line;
}

} // namespace

QString MontarRequisicaoSocket(const SocketRequestInput& input) {
    return BuildLine(input, CompletarDireita(input.SocketPassword, 8));
}

QString RequisicaoSocketParaGravar(const SocketRequestInput& input) {
    return BuildLine(input, QString(8, u'*'));
}

} // namespace scpc
