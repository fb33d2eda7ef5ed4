/*
 * Checks, splits and builds the 30-digit magnetic-ink line of a cheque, and computes check digits
 * for cheque data. Reading goes from SetCMC7 through ValidaCMC7 to the extractors, each of which
 * filters the text again and cuts its part by 1-based position. Building goes the other way:
 * GeraCMC7 joins the parts with placeholders, then puts three Modulo10 digits in their places. The
 * digit methods share DigitValue for reading a character and DigitoChar for writing one.
 */
#include "controller/CMC7.h"

#include "controller/Controller.Tools.h"
#include "controller/ScpcError.h"

namespace scpc {

namespace {

constexpr int kLineDigits = 30;

// Only 0-9: other scripts' digits (Arabic-Indic, full-width) are not cheque digits.
bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int DigitValue(QChar c) {
    if (!IsDigit(c))
        throw ScpcError(QStringLiteral("'%1' não é um valor inteiro válido").arg(c));
    return c.unicode() - u'0';
}

// The part at 1-based `position` of a line, or kInvalido when the line has not 30 digits.
QString Part(const QString& line, int position, int count) {
    // Tests the length alone, not the check digits, so an extractor called directly still cuts
    // parts from a 30-digit line that ValidaCMC7 refuses.
    const QString digits = TCMC7::FiltrarDigitos(line);
    return digits.size() == kLineDigits ? Copy(digits, position, count) : TCMC7::kInvalido;
}

} // namespace

const QString TCMC7::kInvalido = QStringLiteral("CMC7 Inválido !");
const QString TCMC7::kParametrosIncorretos = QStringLiteral("Parametros incorretos.");

TCMC7::TCMC7(QObject* AOwner) : QObject(AOwner) {
    setObjectName(QStringLiteral("CMC7"));
}

QChar TCMC7::Modulo10(const QString& str) {
    int sum = 0;
    int weight = 2;
    for (qsizetype i = str.size() - 1; i >= 0; --i) {
        int product = DigitValue(str.at(i)) * weight;
        // For "1234567" the terms from the right are 5, 6, 1, 4, 6, 2, 2; they sum to 26, and 10 -
        // 6 gives "4".
        if (product > 9)
            product = product / 10 + product % 10;
        sum += product;
        weight = weight == 2 ? 1 : 2;
    }
    const int digit = 10 - sum % 10;
    return DigitoChar(digit == 10 ? 0 : digit);
}

QChar TCMC7::DvsLinha1(const QString& Str) {
    int sum = 0;
    int weight = 2;
    for (qsizetype i = Str.size() - 1; i >= 0; --i) {
        sum += DigitValue(Str.at(i)) * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    // For "123" the sum is 3*2 + 2*3 + 1*4 = 16, the remainder 5 and the digit "6".
    const int digit = 11 - sum % 11;
    return DigitoChar(digit >= 10 ? 0 : digit);
}

QChar TCMC7::Modulo11I(const QString& sNumero, const QString& sBanco) {
    int sum = 0;
    int weight = 9;
    for (qsizetype i = sNumero.size() - 1; i >= 0; --i) {
        sum += DigitValue(sNumero.at(i)) * weight;
        weight = weight == 2 ? 9 : weight - 1;
    }
    // Each weight is 11 minus the one DvsLinha1 uses, so the remainder is already the digit: "123"
    // gives 50 and again "6". The two can differ only at remainder 10, as for "6" (54 mod 11),
    // where DvsLinha1 gives "0".
    const int rest = sum % 11;
    if (rest < 10)
        return DigitoChar(rest);
    if (sBanco == QLatin1String("001"))
        return u'X';
    if (sBanco == QLatin1String("237"))
        return u'P';
    return u'0';
}

bool TCMC7::ValidaCMC7(const QString& CMC7) {
    const QString digits = FiltrarDigitos(CMC7);
    if (digits.size() != kLineDigits)
        return false;
    // at() counts from 0 and Copy from 1, so at(18) is position 19. The length test must come
    // first, or these indexes could lie past the end.
    return digits.at(18) == Modulo10(Copy(digits, 1, 7)) && digits.at(7) == Modulo10(Copy(digits, 9, 10)) &&
           digits.at(29) == Modulo10(Copy(digits, 20, 10));
}

QString TCMC7::ExtrairComp(const QString& CMC7) {
    return Part(CMC7, 9, 3);
}

QString TCMC7::ExtrairBanco(const QString& CMC7) {
    return Part(CMC7, 1, 3);
}

QString TCMC7::ExtrairAgencia(const QString& CMC7) {
    return Part(CMC7, 4, 4);
}

QString TCMC7::ExtrairConta(const QString& CMC7) {
    return Part(CMC7, 20, 10);
}

QString TCMC7::ExtrairCheque(const QString& CMC7) {
    return Part(CMC7, 12, 6);
}

QString TCMC7::GeraCMC7(const QString& Banco, const QString& Agencia, const QString& Comp, const QString& Cheque,
                        const QString& Conta, const QString& Tipo, const QString& Prefixo) {
    QString account = Conta;
    // Prefix "99" on account "0012345678" gives "9912345678"; the length changes only when the
    // prefix is longer than the account.
    if (!Prefixo.isEmpty())
        account = Prefixo + Copy(Conta, Prefixo.size() + 1, Conta.size());
    // The three "0" characters hold positions 8, 19 and 30, so every part already sits at its
    // final position; no sum below includes them.
    const QString line = Banco + Agencia + u'0' + Comp + Cheque + Tipo + u'0' + account + u'0';
    if (line.size() != kLineDigits)
        return kParametrosIncorretos;
    const QChar first = Modulo10(Copy(line, 1, 7));   // position 19
    const QChar second = Modulo10(Copy(line, 9, 10)); // position 8
    const QChar third = Modulo10(Copy(line, 20, 10)); // position 30
    return u'<' + Copy(line, 1, 7) + second + u'<' + Copy(line, 9, 10) + u'>' + first + Copy(line, 20, 10) + third +
           u':';
}

QString TCMC7::FiltrarDigitos(const QString& text) {
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        if (IsDigit(c))
            digits.append(c);
    }
    return digits;
}

QChar TCMC7::DigitoChar(int digit) {
    if (digit < 0 || digit > 9)
        throw ScpcError(QStringLiteral("%1 não é um dígito").arg(digit));
    return QChar(u'0' + digit);
}

void TCMC7::SetCMC7(const QString& value) {
    FCMC7 = value;
    // Validity is settled first because the extractors look at the length alone. A part setter
    // called later changes just its own field, not the line or FValido.
    FValido = ValidaCMC7(value);
    if (FValido) {
        FCompe = ExtrairComp(value);
        FBanco = ExtrairBanco(value);
        FAgencia = ExtrairAgencia(value);
        FConta = ExtrairConta(value);
        FCheque = ExtrairCheque(value);
    } else {
        FCompe = FBanco = FAgencia = FConta = FCheque = kInvalido;
    }
}

} // namespace scpc
