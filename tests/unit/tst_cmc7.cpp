/*
 * Checks how a CMC7 cheque line is verified, taken apart and built. The three check digit
 * calculations are tested first on short numbers, then whole lines are validated and split into
 * bank, agency, compensation, cheque and account. Three sample lines are shared: they are input
 * when a line is set and the expected result when one is generated, so reading and writing are
 * held to the same layout. Unusable lines and wrong part lengths are answered with a fixed text,
 * while a character that is no digit in a number to be calculated throws ScpcError.
 */
#include "controller/CMC7.h"
#include "controller/ScpcError.h"

#include <QTest>

using namespace scpc;

// The slots keep no state in the class, so they can run alone or in any order. Their bodies come
// after the sample lines because they use them.
class TestCmc7 : public QObject {
    Q_OBJECT

private slots:
    void checkDigits_data();
    void checkDigits();
    void checkDigitsRefuseNonDigits_data();
    void checkDigitsRefuseNonDigits();
    void setCmc7_data();
    void setCmc7();
    void extractionIgnoresCheckDigits();
    void geraCmc7_data();
    void geraCmc7();
    void filtrarDigitosKeepsOnlyZeroToNine();
};

namespace {

// "<" 1-8 "<" 9-18 ">" 19-30 ":", digits worked out by hand.
const QString kLineItau = QStringLiteral("<34101238<0180004565>800123456782:");
// Digit 8 is worked out from positions 9-18 and digit 19 from positions 1-7. In the line above
// both are 8, so a swap would go unseen; here they are 7 and 5. Digit 30 covers the account in
// positions 20-29.
const QString kLineBrasil = QStringLiteral("<00123457<9991234567>500000987651:");
// Bank and agency 2370004 add up to exactly 20, so digit 19 is 0. The account starts with 1, which
// shows that its first position is kept.
const QString kLineBradesco = QStringLiteral("<23700047<0010000015>010000000009:");

// Replaces the digit at 1-based position `digit` of the 30 digits of a printed line.
QString WithDigit(const QString& line, int digit, QChar value) {
    // The change is made on a copy, so the shared sample lines stay intact. A position beyond the
    // last digit returns the line unchanged.
    QString result = line;
    int seen = 0;
    for (QChar& c : result) {
        // The count rises only on digits, because && skips the increment for the marks. Position 9
        // of a printed line is therefore the character after the second "<", not the ninth
        // character.
        if (c.isDigit() && ++seen == digit) {
            c = value;
            break;
        }
    }
    return result;
}

} // namespace

void TestCmc7::checkDigits_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("number");
    // Only Modulo11I reads the bank; the rows of the other two methods leave it empty.
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mod10 empty") << "Modulo10"
                                 << ""
                                 << ""
                                 << "0";
    // Doubling 7 gives 14, whose digits add up to 5, and 10 - 5 = 5.
    QTest::newRow("mod10 7: 14 counts 5") << "Modulo10"
                                          << "7"
                                          << ""
                                          << "5";
    // Weights 2 and 1 alternate from the right: 6 + 2 + 2 + 0 + 2 + 4 + 6 = 22, and 8 more reach
    // the next ten.
    QTest::newRow("mod10 bank and agency") << "Modulo10"
                                           << "3410123"
                                           << ""
                                           << "8";
    QTest::newRow("mod10 compensation, cheque, type") << "Modulo10"
                                                      << "0180004565"
                                                      << ""
                                                      << "8";
    // The sum is already a full ten, so the distance to the next one must come out as 0 and not
    // 10.
    QTest::newRow("mod10 sum 20 gives 0") << "Modulo10"
                                          << "2370004"
                                          << ""
                                          << "0";
    QTest::newRow("dvs empty") << "DvsLinha1"
                               << ""
                               << ""
                               << "0";
    // Weights rise from 2 at the right: 3*2 + 2*3 + 1*4 = 16, remainder 5, and 11 - 5 = 6.
    QTest::newRow("dvs 123") << "DvsLinha1"
                             << "123"
                             << ""
                             << "6";
    // 6*2 = 12 leaves remainder 1, and 11 - 1 = 10 has two digits, so the result is 0.
    QTest::newRow("dvs remainder 1 gives 0") << "DvsLinha1"
                                             << "6"
                                             << ""
                                             << "0";
    QTest::newRow("dvs remainder 0 gives 0") << "DvsLinha1"
                                             << "14"
                                             << ""
                                             << "0";
    // The last eight digits use weights 2 to 9 and add up to 242. The other four start at 2 again
    // and add 30. 272 leaves remainder 8, and 11 - 8 = 3.
    QTest::newRow("dvs weights start again after 9") << "DvsLinha1"
                                                     << "123456789012"
                                                     << ""
                                                     << "3";
    QTest::newRow("mod11I empty") << "Modulo11I"
                                  << ""
                                  << "001"
                                  << "0";
    // Weights fall from 9 at the right: 4*9 + 3*8 + 2*7 + 1*6 = 80, remainder 3. The remainder
    // itself is the digit; it is not taken from 11.
    QTest::newRow("mod11I remainder is the digit") << "Modulo11I"
                                                   << "1234"
                                                   << "341"
                                                   << "3";
    // Eight digits use weights 9 down to 2 and give 238, then the leading 2 and 2 take 8 and 9 and
    // add 34. 272 leaves remainder 8.
    QTest::newRow("mod11I weights start again after 2") << "Modulo11I"
                                                        << "2234567890"
                                                        << "341"
                                                        << "8";
    QTest::newRow("mod11I 10 at Banco do Brasil") << "Modulo11I"
                                                  << "6"
                                                  << "001"
                                                  << "X";
    QTest::newRow("mod11I 10 at Bradesco") << "Modulo11I"
                                           << "6"
                                           << "237"
                                           << "P";
    QTest::newRow("mod11I 10 at another bank") << "Modulo11I"
                                               << "6"
                                               << "341"
                                               << "0";
    // The bank is compared as text, so "1" does not count as "001" and falls under the other
    // banks. Callers must pass all three digits.
    QTest::newRow("mod11I 10, bank not written in full") << "Modulo11I"
                                                         << "6"
                                                         << "1"
                                                         << "0";
}

void TestCmc7::checkDigits() {
    QFETCH(QString, method);
    QFETCH(QString, number);
    QFETCH(QString, bank);
    QFETCH(QString, expected);
    // Any method name other than the first two runs Modulo11I. The results are single characters
    // and become strings for the comparison with the table.
    const QChar digit = method == QLatin1String("Modulo10")    ? TCMC7::Modulo10(number)
                        : method == QLatin1String("DvsLinha1") ? TCMC7::DvsLinha1(number)
                                                               : TCMC7::Modulo11I(number, bank);
    QCOMPARE(QString(digit), expected);
}

void TestCmc7::checkDigitsRefuseNonDigits_data() {
    QTest::addColumn<QString>("number");
    QTest::newRow("letter") << "12a4";
    QTest::newRow("blank") << "12 4";
    QTest::newRow("sign") << "-124";
    // QChar::isDigit accepts this character and the next one, so the methods need a test for plain
    // 0 to 9. The escape takes four hex digits, which leaves the final 4 as a character of its
    // own.
    QTest::newRow("full-width digit") << QStringLiteral("12\uFF134");
    QTest::newRow("Arabic-Indic digit") << QStringLiteral("12\u06634");
}

void TestCmc7::checkDigitsRefuseNonDigits() {
    QFETCH(QString, number);
    QVERIFY_THROWS_EXCEPTION(ScpcError, TCMC7::Modulo10(number));
    QVERIFY_THROWS_EXCEPTION(ScpcError, TCMC7::DvsLinha1(number));
    QVERIFY_THROWS_EXCEPTION(ScpcError, TCMC7::Modulo11I(number, QStringLiteral("001")));
    // The macro above discards the exception, so the call is repeated to read its message. It is
    // known to throw by now, since a failed check would have left the slot.
    try {
        TCMC7::Modulo10(number);
    } catch (const ScpcError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("não é um valor inteiro válido")), qPrintable(e.message()));
    }
    // A whole line with such a character is only checked on its digits.
    QVERIFY(!TCMC7::ValidaCMC7(kLineItau + number));
    // Extraction does not throw on such a text: it finds far fewer than 30 digits and answers with
    // the fixed text.
    QCOMPARE(TCMC7::ExtrairBanco(number), TCMC7::kInvalido);
}

void TestCmc7::setCmc7_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("parts"); // bank, agency, compensation, cheque, account
    // The text is spelled out and not taken from kInvalido, so a change to that constant shows up
    // here.
    const QStringList invalid(5, QStringLiteral("CMC7 Inválido !"));
    // Positions 1-3, 4-7, 9-11, 12-17 and 20-29 of the sample line. Position 18 is the type, which
    // is not among the parts. Leading zeros are kept, so the parts are strings.
    const QStringList itau{"341", "0123", "018", "000456", "0012345678"};
    QTest::newRow("printed line") << kLineItau << true << itau;
    QTest::newRow("digits only") << "341012380180004565800123456782" << true << itau;
    // Marks and blanks carry no weight in reading: once they are dropped, the same 30 digits
    // remain as in the printed line.
    QTest::newRow("typed with blanks") << " <3410 1238<018 0004565> 8001234 56782 : " << true << itau;
    QTest::newRow("another bank") << kLineBrasil << true << QStringList{"001", "2345", "999", "123456", "0000098765"};
    QTest::newRow("check digits of 0") << kLineBradesco << true
                                       << QStringList{"237", "0004", "001", "000001", "1000000000"};
    // This row and the next two spoil one check digit each and leave the others right, so
    // validation has to look at all three.
    QTest::newRow("wrong digit 8") << WithDigit(kLineItau, 8, u'9') << false << invalid;
    QTest::newRow("wrong digit 19") << WithDigit(kLineItau, 19, u'9') << false << invalid;
    QTest::newRow("wrong digit 30") << WithDigit(kLineItau, 30, u'9') << false << invalid;
    QTest::newRow("29 digits") << "<34101238<0180004565>80012345678:" << false << invalid;
    QTest::newRow("31 digits") << "<34101238<0180004565>8001234567820:" << false << invalid;
    QTest::newRow("empty") << "" << false << invalid;
}

void TestCmc7::setCmc7() {
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QFETCH(QStringList, parts);
    QCOMPARE(TCMC7::ValidaCMC7(line), valid);
    TCMC7 cmc7;
    // A good line is loaded first, so a bad line has to replace the parts already held and cannot
    // leave the earlier bank or account in place.
    cmc7.SetCMC7(QStringLiteral("<00123457<9991234567>500000987651:"));
    // Setting by name reaches the class only if CMC7 is a declared property. Otherwise Qt would
    // just add a dynamic one, and the getter would still return the earlier line.
    cmc7.setProperty("CMC7", line); // as the window sets it
    // The line is kept as it was given, with its marks and blanks, even when it is not valid.
    QCOMPARE(cmc7.CMC7(), line);
    QCOMPARE(cmc7.Valido(), valid);
    QCOMPARE(QStringList({cmc7.Banco(), cmc7.Agencia(), cmc7.Compe(), cmc7.Cheque(), cmc7.Conta()}), parts);
}

void TestCmc7::extractionIgnoresCheckDigits() {
    // 30 digits are enough to take the parts; a line of another length has none.
    const QString wrongDigits = WithDigit(WithDigit(kLineItau, 8, u'0'), 30, u'0');
    // Confirms that the altered line really fails validation; without that, the extractions below
    // would show nothing about ignoring check digits.
    QVERIFY(!TCMC7::ValidaCMC7(wrongDigits));
    QCOMPARE(TCMC7::ExtrairBanco(wrongDigits), QStringLiteral("341"));
    QCOMPARE(TCMC7::ExtrairAgencia(wrongDigits), QStringLiteral("0123"));
    QCOMPARE(TCMC7::ExtrairComp(wrongDigits), QStringLiteral("018"));
    QCOMPARE(TCMC7::ExtrairCheque(wrongDigits), QStringLiteral("000456"));
    QCOMPARE(TCMC7::ExtrairConta(wrongDigits), QStringLiteral("0012345678"));
    // The sample line without its final digit. Bank and agency could still be read from these 29
    // digits, yet every part is refused.
    const QString shortLine = QStringLiteral("34101238018000456580012345678");
    for (const QString& part :
         {TCMC7::ExtrairBanco(shortLine), TCMC7::ExtrairAgencia(shortLine), TCMC7::ExtrairComp(shortLine),
          TCMC7::ExtrairCheque(shortLine), TCMC7::ExtrairConta(shortLine)})
        QCOMPARE(part, QStringLiteral("CMC7 Inválido !"));
}

// The table supplies the parts without any check digit; the generator has to work out digits 8, 19
// and 30 and place the marks.
void TestCmc7::geraCmc7_data() {
    QTest::addColumn<QStringList>("parts"); // bank, agency, compensation, cheque, account, type, prefix
    QTest::addColumn<QString>("expected");
    QTest::newRow("Itaú") << QStringList{"341", "0123", "018", "000456", "0012345678", "5", ""} << kLineItau;
    QTest::newRow("Banco do Brasil") << QStringList{"001", "2345", "999", "123456", "0000098765", "7", ""}
                                     << kLineBrasil;
    QTest::newRow("Bradesco, digits of 0")
        << QStringList{"237", "0004", "001", "000001", "1000000000", "5", ""} << kLineBradesco;
    // The prefix overwrites as many leading characters as it has: 9990098765 with five zeros
    // becomes 0000098765.
    QTest::newRow("prefix replaces the account's start")
        << QStringList{"001", "2345", "999", "123456", "9990098765", "7", "00000"} << kLineBrasil;
    // A prefix longer than the account takes its place entirely. The two-digit account is no error
    // here, so the length that counts is the one after the prefix is applied.
    QTest::newRow("prefix longer than the account")
        << QStringList{"001", "2345", "999", "123456", "12", "7", "0000098765"} << kLineBrasil;
    // A part of the wrong length gives an error text as the return value, not an exception, so
    // callers have to look at the result.
    QTest::newRow("account of 9") << QStringList{"341", "0123", "018", "000456", "012345678", "5", ""}
                                  << "Parametros incorretos.";
    QTest::newRow("account of 11") << QStringList{"341", "0123", "018", "000456", "00012345678", "5", ""}
                                   << "Parametros incorretos.";
    QTest::newRow("no type") << QStringList{"341", "0123", "018", "000456", "0012345678", "", ""}
                             << "Parametros incorretos.";
}

void TestCmc7::geraCmc7() {
    QFETCH(QStringList, parts);
    QFETCH(QString, expected);
    const QString line = TCMC7::GeraCMC7(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]);
    QCOMPARE(line, expected);
    // Only a built line starts with "<"; the error text skips this check. A built line must also
    // pass the class's own validation.
    if (line.startsWith(u'<'))
        QVERIFY(TCMC7::ValidaCMC7(line));
}

void TestCmc7::filtrarDigitosKeepsOnlyZeroToNine() {
    QCOMPARE(TCMC7::FiltrarDigitos(QStringLiteral("<12 a-3\uFF14\u0665>:9")), QStringLiteral("1239"));
    QCOMPARE(TCMC7::FiltrarDigitos(QString()), QString());
    // A line of 30 ASCII digits with one written in another script is not a line.
    QVERIFY(!TCMC7::ValidaCMC7(WithDigit(kLineItau, 5, QChar(0x0661))));
    // "34A" has the right length for a bank, so the length check does not catch it. The letter
    // makes the call throw where a wrong length would return the error text.
    QVERIFY_THROWS_EXCEPTION(ScpcError, TCMC7::GeraCMC7(QStringLiteral("34A"), QStringLiteral("0123"),
                                                        QStringLiteral("018"), QStringLiteral("000456"),
                                                        QStringLiteral("0012345678"), QStringLiteral("5"), QString()));
}

// No application object is created, as the tests need no event loop. The moc include below is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestCmc7)
#include "tst_cmc7.moc"
