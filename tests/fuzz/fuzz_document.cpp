// Arbitrary text through the document field's masks and the document validation, letters included (a CNPJ
// may hold A to Z in its first 12 places): the CNPJ mask gives the mask's shape with letters only where
// they may stand and formats its own result to itself; the validation accepts exactly what the modulus-11
// rule (each character worth its code less 48) accepts and otherwise refuses with one of its messages.
#include "controller/Controller.Format.h"
#include "controller/ScpcError.h"
#include "workflow/DocumentRules.h"

#include <QSet>
#include <cstdint>
#include <cstdlib>

using namespace scpc;

namespace {

const QString kCnpjMask = QStringLiteral("##.###.###/####-##");
const QString kCpfMask = QStringLiteral("###.###.###-##");

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsCapital(QChar c) {
    return c >= u'A' && c <= u'Z';
}

// The field's text holds the mask's separators in their places; "#" places hold a digit, or a capital
// among a CNPJ's first 12.
bool FollowsMask(const QString& text, const QString& mask, bool letters) {
    if (text.size() > mask.size())
        return false;
    int placed = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (mask.at(i) != u'#') {
            if (text.at(i) != mask.at(i))
                return false;
            continue;
        }
        const QChar c = text.at(i);
        if (!IsDigit(c) && !(letters && placed < 12 && IsCapital(c)))
            return false;
        ++placed;
    }
    // The mask stops after the last character placed: it never ends on a separator.
    return text.isEmpty() || mask.at(text.size() - 1) == u'#';
}

// The check digits written out again, apart from the code under test.
bool ValidByRule(const QString& document) {
    const bool cpf = document.size() == 11;
    const qsizetype base = cpf ? 9 : 12;
    for (qsizetype i = 0; i < document.size(); ++i)
        if (!IsDigit(document.at(i)) && (cpf || i >= base || !IsCapital(document.at(i))))
            return false;
    QString computed = document.left(base);
    for (int round = 0; round < 2; ++round) {
        int sum = 0;
        for (qsizetype i = 0; i < computed.size(); ++i) {
            const int fromRight = int(computed.size() - 1 - i);
            const int weight = cpf ? fromRight + 2 : fromRight % 8 + 2;
            sum += (computed.at(i).unicode() - 48) * weight;
        }
        computed += QChar(u'0' + (sum % 11 < 2 ? 0 : 11 - sum % 11));
    }
    return computed == document;
}

void CheckValidation(const QString& text, bool isCpf) {
    static const QSet<QString> messages{
        QStringLiteral("O CPF/CNPJ deve ser informado"), QStringLiteral("O CPF deve ter 11 carateres"),
        QStringLiteral("O CNPJ deve ter 14 carateres"),  QStringLiteral("Número CPF/CNPJ inválido"),
        QStringLiteral("CPF Inválido"),                  QStringLiteral("CNPJ Inválido")};
    QString digits;
    try {
        digits = ValidateDocument(text, isCpf);
    } catch (const ScpcError& e) {
        if (!messages.contains(e.message()))
            std::abort();
        // A refused text of the right length fails only on its characters or check digits.
        QString bare = text;
        bare.remove(u'.').remove(u'-').remove(u'/');
        if (text.size() == (isCpf ? 14 : 18) && (bare.size() == 11 || bare.size() == 14) && ValidByRule(bare))
            std::abort();
        return;
    }
    if (!ValidByRule(digits))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte chooses how the rest is read: UTF-8 (what a paste usually is) or raw UTF-16.
    const QString text = !bytes.isEmpty() && (bytes.at(0) & 1)
                             ? QString(reinterpret_cast<const QChar*>(bytes.constData() + 1), (bytes.size() - 1) / 2)
                             : QString::fromUtf8(bytes.mid(1));

    const QString cnpj = FormatarTexto(text, TFormato::CNPJ);
    if (!FollowsMask(cnpj, kCnpjMask, true) || FormatarTexto(cnpj, TFormato::CNPJ) != cnpj ||
        CaracteresCNPJ(cnpj) != CaracteresCNPJ(text).left(14))
        std::abort();
    const QString cpf = FormatarTexto(text, TFormato::CPF);
    if (!FollowsMask(cpf, kCpfMask, false) || FormatarTexto(cpf, TFormato::CPF) != cpf)
        std::abort();

    CheckValidation(text, true);
    CheckValidation(text, false);
    // What the field shows after the mask is refused only for its length or its check digits.
    CheckValidation(cnpj, false);
    CheckValidation(cpf, true);
    if (cnpj.size() == 18) {
        try {
            if (ValidateDocument(cnpj, false) != CaracteresCNPJ(cnpj))
                std::abort();
        } catch (const ScpcError& e) {
            if (e.message() != QStringLiteral("CNPJ Inválido"))
                std::abort();
        }
    }
    return 0;
}
