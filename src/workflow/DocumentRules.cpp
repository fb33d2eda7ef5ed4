#include "workflow/DocumentRules.h"

#include "controller/Controller.Format.h"
#include "controller/Controller.Tools.h"
#include "controller/ScpcError.h"

namespace scpc {

namespace {

const QString kCpfPrompt = QStringLiteral("999.999.999-99");
const QString kCnpjPrompt = QStringLiteral("99.999.999/9999-99");

// Modulus 11 over the base read from its last character, weights from 2 up to maxWeight and round again.
// Each character counts with its code less that of "0": digits as themselves, and the letters an
// alphanumeric CNPJ may hold as 17 ("A") to 42 ("Z"), the Receita Federal's rule since July 2026.
QChar checkDigit(const QString& base, int maxWeight) {
    int sum = 0;
    int weight = 2;
    for (qsizetype i = base.size() - 1; i >= 0; --i) {
        sum += (base.at(i).unicode() - u'0') * weight;
        weight = weight == maxWeight ? 2 : weight + 1;
    }
    const int r = sum % 11;
    return QChar(u'0' + (r < 2 ? 0 : 11 - r));
}

// Digits everywhere, except that a CNPJ's first 12 characters may also be the letters A to Z.
bool admittedCharacters(const QString& text, bool cpf) {
    return text == (cpf ? SomenteNumeros(text) : CaracteresCNPJ(text));
}

} // namespace

DocumentFieldSetup DesignDocumentField() {
    return {18, kCpfPrompt};
}

DocumentFieldSetup DocumentFieldFor(bool isCpf) {
    return isCpf ? DocumentFieldSetup{14, kCpfPrompt} : DocumentFieldSetup{18, kCnpjPrompt};
}

QString PersonKindFor(bool isCpf) {
    return isCpf ? QStringLiteral("F") : QStringLiteral("J");
}

QString ValidateDocument(const QString& text, bool isCpf) {
    if (text.isEmpty())
        throw ScpcError(QStringLiteral("O CPF/CNPJ deve ser informado"));
    // The lengths are those of the masked text, whatever the messages say about digits.
    if (isCpf && text.size() != 14)
        throw ScpcError(QStringLiteral("O CPF deve ter 11 carateres"));
    if (!isCpf && text.size() != 18)
        throw ScpcError(QStringLiteral("O CNPJ deve ter 14 carateres"));
    const QString digits = RemoverPontuacao(text);
    CheckDocumentDigits(digits);
    return digits;
}

bool CheckDocumentDigits(const QString& digits) {
    const bool cpf = digits.size() == 11;
    if (!cpf && digits.size() != 14)
        throw ScpcError(QStringLiteral("Número CPF/CNPJ inválido"));

    // CPF weights keep rising (2..10, then 2..11); CNPJ weights run 2..9 and start over.
    const int maxWeight = cpf ? 11 : 9;
    QString computed = digits.left(cpf ? 9 : 12);
    if (admittedCharacters(digits, cpf)) {
        computed += checkDigit(computed, maxWeight);
        computed += checkDigit(computed, maxWeight);
    }
    if (computed != digits)
        throw ScpcError(cpf ? QStringLiteral("CPF Inválido") : QStringLiteral("CNPJ Inválido"));
    return true;
}

} // namespace scpc
