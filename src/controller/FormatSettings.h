#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace scpc {

// Brazilian number and date settings used by every conversion in the module, so that the program
// behaves the same whatever locale the machine has. Conversions from text are strict: blanks at either
// end are ignored, and what stands between them is an optional sign, ASCII digits and, for a number with
// decimals, one decimal comma. No thousands point, no exponent ("1e5" typed as an amount is a slip, not
// a hundred thousand), no hexadecimal, no infinity. Dates are day/month/year and must exist. A bad text
// raises ScpcError naming the text.
struct FormatSettings {
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';
    QChar dateSeparator = u'/';
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString longTimeFormat = QStringLiteral("hh:mm:ss");

    static const FormatSettings& brazil();
};

// Text to number and date, strict.
int StrToInt(const QString& text);
qint64 StrToInt64(const QString& text);
double StrToFloat(const QString& text);
QDate StrToDate(const QString& text);

// Number and date to text.
QString IntToStr(qint64 value);
QString FloatToStr(double value); // shortest form with the decimal comma, no thousands separator
QString DateToStr(const QDate& date);
QString DateTimeToStr(const QDateTime& value);

// The picture "#,##0.00" with `decimals` zeros after the point: thousands points, decimal comma,
// rounded to `decimals` places (1234.567 with 2 gives "1.234,57").
QString FormatFloatGrouped(double value, int decimals);

} // namespace scpc
