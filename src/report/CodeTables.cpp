/*
 * Turns coded values and bare digits into the Portuguese texts a report prints. The decoders share
 * one path: each hands its own table of code and text pairs to Decode with a fallback, and the
 * matching text comes back. FormatarCEP and DoisUltimos cut by position and use no table. The
 * tables stay constant once built, so the functions depend on no call order.
 */
#include "report/CodeTables.h"

#include "controller/Controller.Tools.h"

#include <initializer_list>
#include <utility>

namespace scpc {

namespace {

using CodeTable = std::initializer_list<std::pair<const char*, const char*>>;

// Scans the pairs in order and returns the first match. A new code therefore needs only a new
// pair, but a repeated key would never be reached.
QString Decode(const CodeTable& table, const QString& code, const QString& fallback) {
    for (const auto& [key, text] : table) {
        // The whole text must match, case included: "10" does not stop at the key "1", and "01"
        // finds neither. Keys are read as Latin-1 but texts as UTF-8, because the texts carry
        // accents.
        if (code == QLatin1String(key))
            return QString::fromUtf8(text);
    }
    return fallback;
}

} // namespace

QString FormatarCEP(const QString& digits) {
    // Counted from the end; a piece that would start before the text starts at its first character.
    const qsizetype n = digits.size();
    // For "12345678", n is 8 and the pieces start at 1, 3 and 6: "12", "345", "678". With seven
    // digits, "1234567" gives "1.234-567"; no leading zero is restored.
    return Copy(digits, 1, n - 6) + u'.' + Copy(digits, n - 5, 3) + u'-' + Copy(digits, n - 2, 3);
}

QString DoisUltimos(const QString& text) {
    // A text shorter than two characters comes back whole.
    return text.right(2);
}

QString DecodificarSexo(const QString& code) {
    // Digits and letters are both accepted for the same two answers; a lower-case "m" falls to the
    // fallback.
    static const CodeTable table = {{"1", "MASCULINO"}, {"2", "FEMININO"}, {"M", "MASCULINO"}, {"F", "FEMININO"}};
    return Decode(table, code, QStringLiteral("NÃO INFORMADO"));
}

QString DecodificarEscolaridade(const QString& code) {
    static const CodeTable table = {{"0", "NÃO INFORMADO"},
                                    {"1", "ANALFABETO"},
                                    {"2", "ENSINO FUNDAMENTAL INCOMPLETO"},
                                    {"3", "ENSINO FUNDAMENTAL COMPLETO"},
                                    {"4", "ENSINO MÉDIO INCOMPLETO"},
                                    {"5", "ENSINO MÉDIO COMPLETO"},
                                    {"6", "SUPERIOR INCOMPLETO"},
                                    {"7", "SUPERIOR COMPLETO"},
                                    {"8", "POS GRADUAÇÃO COMPLETA"},
                                    {"9", "POS GRADUAÇÃO INCOMPLETA"},
                                    {"10", "MESTRADO COMPLETO"},
                                    {"11", "MESTRADO INCOMPLETO"},
                                    {"12", "DOUTORADO COMPLETO"},
                                    {"13", "DOUTORADO INCOMPLETO"}};
    // "_" marks a code outside the table, which keeps it distinct from "0", a known code meaning
    // not informed.
    return Decode(table, code, QStringLiteral("_"));
}

QString DecodificarEstadoCivil(const QString& code) {
    // The keys have a gap: "7" and "8" give "_".
    static const CodeTable table = {{"0", "NÃO INFORMADO"},
                                    {"1", "CASADO"},
                                    {"2", "SOLTEIRO"},
                                    {"3", "VIÚVO"},
                                    {"4", "DIVORCIADO/DESQUITADO"},
                                    {"5", "SEPARADO"},
                                    {"6", "COMPANHEIRO / UNIÃO ESTÁVEL"},
                                    {"9", "OUTROS"}};
    return Decode(table, code, QStringLiteral("_"));
}

QString DecodificarMoeda(const QString& code) {
    // "0" and "3" share one text, so a code cannot be recovered from the result.
    static const CodeTable table = {{"0", "CR$"},  {"1", "CZ$"}, {"2", "NCZ$"}, {"3", "CR$"},
                                    {"4", "RCR$"}, {"5", "R$"},  {"9", "%"}};
    return Decode(table, code, QStringLiteral("_"));
}

QString DecodificarSituacaoCPF(const QString& code) {
    static const CodeTable table = {{"0", "TITULAR FALECIDO"},          {"1", "REGULAR"},  {"2", "CANCELADO"},
                                    {"3", "PENDENTE DE REGULARIZAÇÃO"}, {"4", "SUSPENSO"}, {"5", "INEXISTENTE"},
                                    {"6", "DADOS INDISPONIVEIS"},       {"7", "NULO"}};
    // An empty code ends here too, since no key is empty.
    return Decode(table, code, QStringLiteral("NÃO ESPECIFICADO"));
}

QString DecodificarFalencia(const QString& code) {
    static const CodeTable table = {{"AP", "Apontamento"},
                                    {"CD", "Concordata Deferida"},
                                    {"CR", "Concordata Requerida"},
                                    {"CS", "Concordata Suspensiva"},
                                    {"DC", "Desistência Concordata"},
                                    {"FC", "Falência Confessada"},
                                    {"FD", "Falência Decretada"},
                                    {"FR", "Falência Requerida"},
                                    {"EF", "Encerramento de Falência"},
                                    {"RR", "Recuperação Judicial Requerida"},
                                    {"RD", "Recuperação Judicial Deferida"},
                                    {"RC", "Recuperação Judicial Concedida"},
                                    {"RE", "Recuperação Extrajudicial Requerida"},
                                    {"RH", "Recuperação Extrajudicial Homologada"},
                                    {"AF", "Autofalência"}};
    // Upper-casing touches the decoded text, not the code: "FD" gives "FALÊNCIA DECRETADA", while
    // "fd" is not found and gives "_".
    return Decode(table, code, QStringLiteral("_")).toUpper();
}

QString DecodificarSimNao(const QString& flag) {
    // Only a to z are raised: an accented letter in the flag stays as it came.
    QString upper = flag;
    for (QChar& c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    // Keys must be upper case, because the flag has been raised by now: "true" matches "TRUE", but
    // "Sim" becomes "SIM", which is no key, and gives "_".
    static const CodeTable table = {{"S", "SIM"}, {"N", "NÂO"}, {"TRUE", "SIM"}, {"FALSE", "NÂO"}};
    return Decode(table, upper, QStringLiteral("_"));
}

} // namespace scpc
