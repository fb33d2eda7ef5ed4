/*
 * Text helpers that cut by position, pad, trim, strip punctuation, reshape dates and phone
 * numbers, fit text to a code page and mask secrets in addresses. They keep no state between calls
 * beyond constants, and leave their arguments unchanged. The positional helpers are built on Copy,
 * so its tolerance of short input carries over: a field that is cut off comes back shorter or
 * empty instead of raising an error.
 */
#include "controller/Controller.Tools.h"

#include "controller/FormatSettings.h"
#include "controller/ScpcError.h"

#include <QRegularExpression>

namespace scpc {

namespace {

// Blanks are every character up to the space, control characters included.
bool IsBlank(QChar c) {
    // A no-break space (160) is not blank here, although QString::trimmed would remove it.
    return c.unicode() <= 32;
}

QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text.at(first)))
        ++first;
    while (last > first && IsBlank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

QString MonthNumber(const QString& abbreviation) {
    static const char* const months[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                         "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    for (int i = 0; i < 12; ++i) {
        if (abbreviation == QLatin1String(months[i]))
            return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    }
    return abbreviation;
}

} // namespace

QString Copy(const QString& text, qsizetype position, qsizetype count) {
    if (count <= 0)
        return {};
    // Moves the start without shortening count: position 0 and count 2 on "abc" give "ab", where
    // QString::mid with a negative start would return fewer characters.
    if (position < 1)
        position = 1;
    if (position > text.size())
        return {};
    return text.mid(position - 1, count);
}

bool EhNumero(const QString& text) {
    try {
        // Dots go first, so "1.234,5" is read as "1234,5"; where the dots stand is not checked.
        StrToFloat(RemoverPontos(text));
        return true;
    } catch (const ScpcError&) {
        return false;
    }
}

QString RemoverPontos(const QString& text) {
    QString result = text;
    result.remove(u'.');
    return result;
}

QString RemoverTracoBarra(const QString& text) {
    QString result = text;
    result.remove(u'-');
    result.remove(u'/');
    return result;
}

QString RemoverPontuacao(const QString& text) {
    return RemoverPontos(RemoverTracoBarra(text));
}

QString RemoverZerosEsquerda(const QString& text) {
    // 1-based positions as in the rule: last non-blank, then skip blanks and zeros but never past it.
    qsizetype last = text.size();
    while (last > 0 && IsBlank(text.at(last - 1)))
        --last;
    qsizetype first = 1;
    // In "  00120 " last is 7 and first stops at 5, giving "120". With blanks only, last is 0, so
    // the count below is 0.
    while (first < last && (IsBlank(text.at(first - 1)) || text.at(first - 1) == u'0'))
        ++first;
    return Copy(text, first, last - first + 1);
}

QString CompletarDireita(const QString& text, int width) {
    if (width <= 0)
        return {};
    // Cuts first because leftJustified alone leaves a longer text whole. The test above is needed
    // because left() returns the whole text for a negative width.
    return text.left(width).leftJustified(width, u' ');
}

QString Replicar(const QString& text, qint16 count) {
    if (count <= 0)
        return {};
    return text.repeated(count);
}

QString CompletarZerosEsquerda(const QString& text, int width) {
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), u'0') + text;
}

QString ConverterDataMes(const QString& text) {
    // Without this an empty date would come back as "//". A short text is not refused: "05" gives
    // "05//".
    if (text.isEmpty())
        return {};
    const QString day = Copy(text, 1, 2);
    const QString month = MonthNumber(Copy(text, 3, 3).toUpper());
    const QString year = Copy(text, 6, 4);
    return day + u'/' + month + u'/' + year;
}

QString ParteTelefone(const QString& text, bool codigoArea) {
    // "11987654321" splits into "11" and "987654321"; with ten digits Copy simply returns the
    // eight that remain.
    return TrimBlanks(codigoArea ? Copy(text, 1, 2) : Copy(text, 3, 9));
}

namespace {

// The characters that Windows-1252 puts at 0x80-0x9F; the rest of 0x80-0x9F is undefined there.
bool InCodePage1252(char32_t c) {
    // In these ranges Windows-1252 and Unicode use the same codes. The C1 controls, 0x80-0x9F,
    // fall through to the switch and are refused.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    switch (c) {
    case 0x20AC: case 0x201A: case 0x0192: case 0x201E: case 0x2026: case 0x2020: case 0x2021:
    case 0x02C6: case 0x2030: case 0x0160: case 0x2039: case 0x0152: case 0x017D: case 0x2018:
    case 0x2019: case 0x201C: case 0x201D: case 0x2022: case 0x2013: case 0x2014: case 0x02DC:
    case 0x2122: case 0x0161: case 0x203A: case 0x0153: case 0x017E: case 0x0178:
        return true;
    default:
        return false;
    }
}

} // namespace

QString ParaWin1252(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // One "?" for a character, not for each half of a surrogate pair.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result.append(u'?');
            ++i;
        } else {
            // A lone surrogate half becomes "?" here as well. Nothing is composed first, so "a"
            // followed by the combining tilde U+0303 gives "a?".
            result.append(InCodePage1252(c.unicode()) ? c : QChar(u'?'));
        }
    }
    return result;
}

QString ShownAddress(const QString& address) {
    static const QString hidden = QStringLiteral("***");
    QString shown = address;
    const qsizetype scheme = shown.indexOf(QStringLiteral("://"));
    // Without "://" the authority starts at 0, so "user:pw@host" is masked too.
    const qsizetype authority = scheme < 0 ? 0 : scheme + 3;
    qsizetype path = authority;
    while (path < shown.size() && shown[path] != u'/' && shown[path] != u'?' && shown[path] != u'#')
        ++path;
    // Takes the last "@" before the path, since a password may contain one. The authority must not
    // be empty, because path - 1 could then be -1, which lastIndexOf reads as the last character.
    const qsizetype at = path > authority ? shown.lastIndexOf(u'@', path - 1) : -1;
    if (at >= authority) {
        shown.replace(authority, at - authority, hidden);
        path += hidden.size() - (at - authority);
    }
    const qsizetype query = shown.indexOf(u'?', path);
    if (query >= 0) {
        const qsizetype fragment = shown.indexOf(u'#', query);
        // The query ends at the fragment, which stays visible.
        const qsizetype end = fragment < 0 ? shown.size() : fragment;
        if (end > query + 1)
            shown.replace(query + 1, end - query - 1, hidden);
    }
    return shown;
}

QString ShownAddresses(const QString& text) {
    static const QRegularExpression address(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.-]*://[^\s'"<>]+)"));
    if (!text.contains(QStringLiteral("://")))
        return text;
    QString shown;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : address.globalMatch(text)) {
        // Positions refer to the original text, so a masked address of another length does not
        // shift what follows; text between matches is copied unchanged.
        shown.append(QStringView(text).mid(done, match.capturedStart() - done));
        shown += ShownAddress(match.captured());
        done = match.capturedEnd();
    }
    return shown.append(QStringView(text).mid(done));
}

} // namespace scpc
