/*
 * Converts between text and numbers or dates in a fixed Brazilian notation, whatever locale the
 * machine has. Input is trimmed and matched against an anchored pattern before Qt converts it; the
 * check after conversion catches what a pattern cannot, such as an overflow or the 31st of
 * February. Either refusal raises ScpcError quoting the text as typed, blanks included. Output
 * takes its separators and date pictures from the one shared settings object.
 */
#include "controller/FormatSettings.h"

#include "controller/ScpcError.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace scpc {

const FormatSettings& FormatSettings::brazil() {
    static const FormatSettings settings;
    return settings;
}

namespace {

QString invalidInteger(const QString& text) {
    return QStringLiteral("'%1' não é um valor inteiro válido").arg(text);
}

} // namespace

qint64 StrToInt64(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString number = text.trimmed();
    if (!pattern.match(number).hasMatch())
        throw ScpcError(invalidInteger(text));
    bool ok = false;
    const qint64 value = number.toLongLong(&ok);
    if (!ok) // out of range
        throw ScpcError(invalidInteger(text));
    return value;
}

// Parses at 64 bits first, so 3000000000 converts and is then refused by the range check with the
// usual message, instead of being cut by the cast.
int StrToInt(const QString& text) {
    const qint64 value = StrToInt64(text);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ScpcError(invalidInteger(text));
    return static_cast<int>(value);
}

double StrToFloat(const QString& text) {
    const FormatSettings& fs = FormatSettings::brazil();
    static const QRegularExpression pattern(QStringLiteral("^[+-]?([0-9]+(,[0-9]*)?|,[0-9]+)$"));
    QString number = text.trimmed();
    if (!pattern.match(number).hasMatch())
        throw ScpcError(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(text));
    number.replace(fs.decimalSeparator, u'.');
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value)) // too many digits for a double
        throw ScpcError(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(text));
    return value;
}

QDate StrToDate(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{1,4})$"));
    const auto match = pattern.match(text.trimmed());
    QDate date;
    if (match.hasMatch()) {
        int year = match.captured(3).toInt();
        // Counts the digits typed, not the value: "49" gives 2049 and "50" gives 1950, but "049"
        // stays the year 49.
        if (match.captured(3).size() <= 2)
            year += year < 50 ? 2000 : 1900; // two-digit years as the platform reads them
        date = QDate(year, match.captured(2).toInt(), match.captured(1).toInt());
    }
    if (!date.isValid())
        throw ScpcError(QStringLiteral("'%1' não é uma data válida").arg(text));
    return date;
}

QString IntToStr(qint64 value) {
    return QString::number(value);
}

QString FloatToStr(double value) {
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 comes out as "0,3".
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', FormatSettings::brazil().decimalSeparator);
    return text;
}

QString DateToStr(const QDate& date) {
    return date.toString(FormatSettings::brazil().shortDateFormat);
}

QString DateTimeToStr(const QDateTime& value) {
    const FormatSettings& fs = FormatSettings::brazil();
    return value.toString(fs.shortDateFormat + u' ' + fs.longTimeFormat);
}

QString FormatFloatGrouped(double value, int decimals) {
    const FormatSettings& fs = FormatSettings::brazil();
    QString plain = QString::number(value, 'f', std::max(decimals, 0));
    const bool negative = plain.startsWith(u'-');
    // Left in place, the sign would count as a digit and "-123456" would be grouped as
    // "-.123.456".
    if (negative)
        plain.remove(0, 1);
    const qsizetype point = plain.indexOf(u'.');
    QString integer = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    // Working from the right keeps the positions still to come valid: "1234567" gets a point at 4,
    // then at 1, giving "1.234.567".
    for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
        integer.insert(i, fs.thousandSeparator);
    QString text = integer;
    if (!fraction.isEmpty())
        text += fs.decimalSeparator + fraction;
    // A value that rounds to zero is shown without a sign.
    const bool allZero = std::all_of(plain.cbegin(), plain.cend(), [](QChar c) { return c == u'0' || c == u'.'; });
    return negative && !allZero ? u'-' + text : text;
}

} // namespace scpc
