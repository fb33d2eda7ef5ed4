/*
 * Turns typed or stored text into the form an edit or a document shows. FormatarTexto filters the
 * text, picks a mask or number format by TFormato and hands over to the other functions. Masked
 * kinds end in LayIntoMask, which fills the "#" places from the text, while amounts and weights go
 * through FormatScaled. LayIntoMask places whatever characters it is given, so filtering has to
 * happen before it, also for callers that use the mask functions directly.
 */
#include "controller/Controller.Format.h"

#include "controller/FormatSettings.h"
#include "controller/ScpcError.h"

#include <array>
#include <utility>

namespace scpc {

namespace {

const QString MaskCNPJ = QStringLiteral("##.###.###/####-##");
const QString MaskCPF = QStringLiteral("###.###.###-##");
const QString MaskTelefoneFixo = QStringLiteral("(##) ####-####");
const QString MaskCelular = QStringLiteral("(##) #####-####");
const QString MaskCEP = QStringLiteral("##.###-###");
const QString MaskData = QStringLiteral("##/##/####");

QString StateMask(const QString& uf) {
    static const std::array<std::pair<const char*, const char*>, 27> masks{{
        {"AC", "##.###.###/###-##"},  {"AL", "#########"},   {"AP", "#########"},      {"AM", "##.###.###-#"},
        {"BA", "######-##"},          {"CE", "########-#"},  {"DF", "###########-##"}, {"ES", "#########"},
        {"GO", "##.###.###-#"},       {"MA", "#########"},   {"MT", "##########-#"},   {"MS", "#########"},
        {"MG", "###.###.###/####"},   {"PA", "##-######-#"}, {"PB", "########-#"},     {"PR", "########-##"},
        {"PE", "##.#.###.#######-#"}, {"PI", "#########"},   {"RJ", "##.###.##-#"},    {"RN", "##.###.###-#"},
        {"RS", "###/#######"},        {"RO", "###.#####-#"}, {"RR", "########-#"},     {"SC", "###.###.###"},
        {"SP", "###.###.###.###"},    {"SE", "#########-#"}, {"TO", "###########"},
    }};
    for (const auto& [state, mask] : masks) {
        if (uf == QLatin1String(state))
            return QString::fromLatin1(mask);
    }
    // An empty mask has no place to fill, so an unknown state shows nothing even when digits were
    // typed.
    return {};
}

QString FormatScaled(const QString& digits, double divisor, int decimals) {
    double value = 0;
    try {
        // Empty text is read as zero, and text that StrToFloat refuses ends as zero too, so there
        // is a number to format in both cases. "12345" becomes 123.45 with divisor 100, and 12.345
        // with 1000.
        value = StrToFloat(digits.isEmpty() ? QStringLiteral("0") : digits) / divisor;
    } catch (const ScpcError&) {
        value = 0;
    }
    return FormatFloatGrouped(value, decimals);
}

} // namespace

QString SomenteNumeros(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        // Compares the range itself because QChar::isDigit also accepts the digits of other
        // scripts.
        if (c >= u'0' && c <= u'9')
            result += c;
    }
    return result;
}

QString CaracteresCNPJ(const QString& text) {
    constexpr qsizetype kBaseLength = 12; // root and establishment; the check digits follow
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        // Must precede the test below, which knows capital letters only.
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
        const bool digit = c >= u'0' && c <= u'9';
        // The place is counted in characters kept, not read, so punctuation does not shift it:
        // "12.abc.345/01de-35" gives "12ABC34501DE35". Digits are kept without limit; the mask
        // cuts any excess.
        if (digit || (c >= u'A' && c <= u'Z' && result.size() < kBaseLength))
            result += c;
    }
    return result;
}

namespace {
// "#" takes the next character of the text. The typing masks stop after the last character placed; the
// document layouts write every separator, whatever the text's length.
QString LayIntoMask(const QString& mask, const QString& text, bool everySeparator) {
    QString result;
    qsizetype used = 0;
    for (QChar c : mask) {
        // Tested before a separator is copied, so "123" in the CPF mask stays "123" and the dot
        // appears with the fourth digit. With everySeparator the same text gives "123..-".
        if (!everySeparator && used >= text.size())
            break;
        if (c != u'#')
            result += c;
        else if (used < text.size())
            result += text.at(used++);
    }
    return result;
}
} // namespace

QString AplicarMascara(const QString& mask, const QString& digits) {
    return LayIntoMask(mask, digits, false);
}

QString FormatarCPF(const QString& digits) {
    return LayIntoMask(MaskCPF, digits, true);
}

QString FormatarCNPJ(const QString& digits) {
    return LayIntoMask(MaskCNPJ, digits, true);
}

QString MascaraInscricaoEstadual(const QString& digits, const QString& uf) {
    return AplicarMascara(StateMask(uf), digits);
}

QString FormatarData(const QString& digits) {
    const QString used = digits.left(8);
    const QString masked = AplicarMascara(MaskData, used);
    if (used.size() < 8)
        return masked;
    try {
        // Called for its exception alone: "31022024" is laid out as "31/02/2024", which is no
        // date, so the result is empty.
        StrToDate(masked);
        return masked;
    } catch (const ScpcError&) {
        return {};
    }
}

QString FormatarValor(const QString& digits) {
    return FormatScaled(digits, 100, 2);
}

QString FormatarPeso(const QString& digits) {
    return FormatScaled(digits, 1000, 3);
}

QString FormatarTexto(const QString& texto, TFormato formato, const QString& extra) {
    const QString digits = SomenteNumeros(texto);
    switch (formato) {
    case TFormato::CNPJ:
        // Starts from the original text, since digits has already lost the letters a CNPJ may
        // hold.
        return AplicarMascara(MaskCNPJ, CaracteresCNPJ(texto));
    case TFormato::CPF:
        return AplicarMascara(MaskCPF, digits);
    case TFormato::InscricaoEstadual:
        return MascaraInscricaoEstadual(digits, extra);
    case TFormato::CNPJorCPF:
        // Eleven digits still fit the CPF mask; the twelfth switches the layout, so "123456789012"
        // shows as "12.345.678/9012".
        return AplicarMascara(digits.size() > 11 ? MaskCNPJ : MaskCPF, digits);
    case TFormato::TelefoneFixo:
        return AplicarMascara(MaskTelefoneFixo, digits);
    case TFormato::Celular:
        return AplicarMascara(MaskCelular, digits);
    case TFormato::Personalizado:
        return AplicarMascara(extra, digits);
    case TFormato::Valor:
        return FormatarValor(digits);
    case TFormato::Money:
        return (extra.isEmpty() ? QStringLiteral("R$") : extra) + u' ' + FormatarValor(digits);
    case TFormato::CEP:
        return AplicarMascara(MaskCEP, digits);
    case TFormato::Dt:
        return FormatarData(digits);
    case TFormato::Peso:
        return FormatarPeso(digits);
    }
    // Reached when a number cast to TFormato matches no enumerator; the text then comes back
    // unfiltered.
    return texto;
}

} // namespace scpc
