// Number and date conversions with the Brazilian settings, whatever the machine's locale.
#include "controller/FormatSettings.h"
#include "controller/ScpcError.h"

#include <QLocale>
#include <QTest>

using namespace scpc;

// Checks the conversions between text and integers, decimals and dates, in both directions. The
// reading functions either return a value or throw ScpcError with a message that quotes the text,
// so the tables hold accepted and refused texts side by side. Reading is strict: blanks at the
// ends are tolerated, while grouping points, exponents and foreign digits are refused. The writing
// functions are checked against fixed texts and by reading their output back. A default locale set
// before the first test stays in force for the whole run.
class TestFormatSettings : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this slot once before the others. The US locale swaps the roles of point and
    // comma, so a conversion that used the default locale would fail in the tables below.
    void initTestCase() {
        // A machine set up in another language must not change a single result.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void strToInt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::newRow("digits") << "42" << true << qint64(42);
        QTest::newRow("signs") << "-7" << true << qint64(-7);
        QTest::newRow("plus sign") << "+5" << true << qint64(5);
        QTest::newRow("blanks at the ends") << " \t12\r\n" << true << qint64(12);
        QTest::newRow("leading zeros") << "007" << true << qint64(7);
        // This is 2^63 - 1, the last value that fits; the row at the end adds one and must be
        // refused, not wrapped to a negative number.
        QTest::newRow("largest 64-bit") << "9223372036854775807" << true << qint64(9223372036854775807LL);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("blanks only") << "   " << false << qint64(0);
        QTest::newRow("blank inside") << "1 2" << false << qint64(0);
        QTest::newRow("sign alone") << "-" << false << qint64(0);
        QTest::newRow("two signs") << "--1" << false << qint64(0);
        QTest::newRow("decimal comma") << "1,5" << false << qint64(0);
        // Grouping is for output only: a reader that skipped the point would turn 1.000 into a
        // thousand.
        QTest::newRow("thousands point") << "1.000" << false << qint64(0);
        QTest::newRow("exponent") << "1e5" << false << qint64(0);
        QTest::newRow("hexadecimal") << "0x1F" << false << qint64(0);
        QTest::newRow("Delphi hexadecimal") << "$1F" << false << qint64(0);
        // These characters are digits to Unicode, but only 0 to 9 are accepted.
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662") << false << qint64(0);
        QTest::newRow("full-width digits") << QStringLiteral("\uFF11\uFF12") << false << qint64(0);
        QTest::newRow("past 64 bits") << "9223372036854775808" << false << qint64(0);
    }
    void strToInt() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        if (valid) {
            QCOMPARE(StrToInt64(text), value);
            // Leaving here keeps valid rows away from the refusal check; the value column of the
            // refused rows is just a filler.
            return;
        }
        try {
            StrToInt64(text);
            QFAIL("the text should have been refused");
        } catch (const ScpcError& e) {
            // The message quotes the text as it was given, blanks included, so the three blanks of
            // one row must appear between the quotes.
            QCOMPARE(e.message(), QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
        }
    }

    void strToIntRange_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The texts sit on both sides of the 32-bit limits and all fit in 64 bits, so it is the
        // narrowing to int that must refuse the last two.
        QTest::newRow("largest int") << "2147483647" << true;
        QTest::newRow("smallest int") << "-2147483648" << true;
        QTest::newRow("one past the largest") << "2147483648" << false;
        QTest::newRow("one past the smallest") << "-2147483649" << false;
    }
    void strToIntRange() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        if (valid)
            QCOMPARE(qint64(StrToInt(text)), StrToInt64(text));
        else
            QVERIFY_THROWS_EXCEPTION(ScpcError, StrToInt(text));
    }

    void strToFloat_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal comma") << "1234,56" << true << 1234.56;
        QTest::newRow("integer") << "12" << true << 12.0;
        QTest::newRow("negative") << "-0,5" << true << -0.5;
        // One side of the comma may be empty, but not both: ,25 and 5, are read while a lone comma
        // is refused.
        QTest::newRow("comma first") << ",25" << true << 0.25;
        QTest::newRow("comma last") << "5," << true << 5.0;
        QTest::newRow("blanks at the ends") << "  3,5 " << true << 3.5;
        // Common number parsers accept exponents, inf and nan; here they must be refused like any
        // other text.
        QTest::newRow("exponent") << "1e5" << false << 0.0;
        QTest::newRow("exponent with comma") << "1,5E+3" << false << 0.0;
        QTest::newRow("decimal point") << "1.5" << false << 0.0;
        // FormatFloatGrouped writes numbers in this form, so its output cannot be handed back to
        // StrToFloat once it contains a point.
        QTest::newRow("thousands point") << "1.234,56" << false << 0.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
        QTest::newRow("comma alone") << "," << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank inside") << "1 000,00" << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
        QTest::newRow("currency sign") << "R$ 10,00" << false << 0.0;
        // The form is fine, but the value is beyond the largest double, about 1,8 times 10^308; it
        // must be refused, not returned as infinity.
        QTest::newRow("too large for a double") << QString(400, u'9') << false << 0.0;
    }
    void strToFloat() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        if (valid) {
            // QCOMPARE allows doubles a tiny relative difference, so 1234.56 need not match to the
            // last bit.
            QCOMPARE(StrToFloat(text), value);
            return;
        }
        try {
            StrToFloat(text);
            QFAIL("the text should have been refused");
        } catch (const ScpcError& e) {
            QCOMPARE(e.message(), QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(text));
        }
    }

    void strToDate_data() {
        QTest::addColumn<QString>("text");
        // A default QDate is invalid, so this one column says both whether the text is accepted
        // and which date it gives.
        QTest::addColumn<QDate>("date"); // invalid: refused
        QTest::newRow("day first") << "05/01/1980" << QDate(1980, 1, 5);
        QTest::newRow("single digits") << "5/1/1980" << QDate(1980, 1, 5);
        QTest::newRow("blanks at the ends") << " 31/12/1999 " << QDate(1999, 12, 31);
        // Two-digit years are split between 49 and 50: 49 is read as 2049 and 50 as 1950.
        QTest::newRow("two-digit year, this century") << "01/02/49" << QDate(2049, 2, 1);
        QTest::newRow("two-digit year, last century") << "01/02/50" << QDate(1950, 2, 1);
        QTest::newRow("leap day") << "29/02/2024" << QDate(2024, 2, 29);
        QTest::newRow("no leap day") << "29/02/2023" << QDate();
        QTest::newRow("month 13") << "01/13/2020" << QDate();
        QTest::newRow("day 0") << "00/01/2020" << QDate();
        // The order is fixed as day, month, year. 31 is no month, and the parts are not swapped to
        // rescue the date.
        QTest::newRow("month first is no date here") << "12/31/2020" << QDate();
        QTest::newRow("dashes") << "01-02-2020" << QDate();
        QTest::newRow("ISO form") << "2020-02-01" << QDate();
        // The whole text must be the date; a valid start with something after it is refused.
        QTest::newRow("time after the date") << "01/02/2020 10:00" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void strToDate() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        if (date.isValid()) {
            QCOMPARE(StrToDate(text), date);
            return;
        }
        try {
            StrToDate(text);
            QFAIL("the text should have been refused");
        } catch (const ScpcError& e) {
            QCOMPARE(e.message(), QStringLiteral("'%1' não é uma data válida").arg(text));
        }
    }

    void formatting_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("grouped");
        QTest::newRow("thousands and rounding") << 1234.567 << 2 << "1.234,57";
        QTest::newRow("millions") << 1234567.0 << 2 << "1.234.567,00";
        QTest::newRow("below a thousand") << 999.994 << 2 << "999,99";
        // Rounding comes before grouping: 999.999 becomes 1000.00 and only then gets its point.
        QTest::newRow("rounds up into a new group") << 999.999 << 2 << "1.000,00";
        QTest::newRow("negative") << -1234.5 << 2 << "-1.234,50";
        // The rounded value decides the sign, so no minus is left in front of a zero.
        QTest::newRow("negative rounding to zero has no sign") << -0.001 << 2 << "0,00";
        // The half goes up to 1.235; rounding halves to the even digit would give 1.234.
        QTest::newRow("no decimals") << 1234.5 << 0 << "1.235";
        QTest::newRow("three decimals") << 0.5 << 3 << "0,500";
    }
    void formatting() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        // QTEST compares the result with the row's grouped column, so that value is not fetched
        // above.
        QTEST(FormatFloatGrouped(value, decimals), "grouped");
    }

    void textsRoundTrip() {
        QCOMPARE(FloatToStr(1234.5), QStringLiteral("1234,5"));
        // -0.125 is exact in binary, so the way through text and back cannot lose anything to
        // rounding.
        QCOMPARE(StrToFloat(FloatToStr(-0.125)), -0.125);
        // Day and month are written with two digits, 07 and 03, though the reader also takes
        // single ones.
        QCOMPARE(DateToStr(QDate(2024, 3, 7)), QStringLiteral("07/03/2024"));
        QCOMPARE(StrToDate(DateToStr(QDate(2024, 3, 7))), QDate(2024, 3, 7));
        QCOMPARE(DateTimeToStr(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1))), QStringLiteral("07/03/2024 09:05:01"));
        // The smallest int survives the round trip; its positive counterpart would not fit in an
        // int, so a reader that negates at the end would fail here.
        QCOMPARE(StrToInt(IntToStr(-2147483648LL)), std::numeric_limits<int>::min());
    }
};

QTEST_GUILESS_MAIN(TestFormatSettings)
#include "tst_formatsettings.moc"
