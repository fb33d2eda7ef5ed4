// The cheque fields as they are left: zero-filling to each width and the check digits worked out from the
// filled numbers, and which bank codes may be used.
#include "controller/ScpcError.h"
#include "workflow/ChequeEntry.h"

#include <QTest>

using namespace scpc;

namespace {

using Pad = QString (*)(const QString&);

// Gives the padding function for a field name, which works because all four share one signature.
// Any name other than the first three, "eCheque" among them, gets PadChequeNumber.
Pad PadOf(const QString& field) {
    if (field == QLatin1String("eBanco"))
        return &PadBankCode;
    if (field == QLatin1String("eAgencia"))
        return &PadBranch;
    if (field == QLatin1String("eConta"))
        return &PadAccount;
    return &PadChequeNumber;
}

} // namespace

// The slots follow a field's path: it is filled to its width first, then its check digit is worked
// out from the filled number. Bank acceptance also expects the filled form.
class TestChequeEntry : public QObject {
    Q_OBJECT

private slots:
    void padsToTheFieldWidth_data();
    void padsToTheFieldWidth();
    void branchDigits_data();
    void branchDigits();
    void accountAndChequeDigits_data();
    void accountAndChequeDigits();
    void digitsRefuseLetters_data();
    void digitsRefuseLetters();
    void bankCodeAcceptance_data();
    void bankCodeAcceptance();
};

// The widths are 3 for the bank, 4 for the branch, 10 for the account and 6 for the cheque. Zeros
// go on the left, and a text that already reaches the width comes back unchanged.
void TestChequeEntry::padsToTheFieldWidth_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("padded");
    QTest::newRow("bank") << "eBanco"
                          << "1"
                          << "001";
    // The result matters beyond its width: BankCodeAccepted takes "000" as no bank, while it
    // refuses an empty code that is not registered.
    QTest::newRow("bank empty means no bank") << "eBanco"
                                              << ""
                                              << "000";
    QTest::newRow("bank with letters kept") << "eBanco"
                                            << "abc"
                                            << "abc";
    QTest::newRow("bank never cut") << "eBanco"
                                    << "1234"
                                    << "1234";
    QTest::newRow("branch") << "eAgencia"
                            << "12"
                            << "0012";
    QTest::newRow("branch one digit") << "eAgencia"
                                      << "6"
                                      << "0006";
    QTest::newRow("branch empty") << "eAgencia"
                                  << ""
                                  << "0000";
    QTest::newRow("branch with a letter from the host") << "eAgencia"
                                                        << "12B4"
                                                        << "12B4";
    // Padding counts characters and does not look at what they are. The letter stays in place, and
    // it is the check digit step that refuses it.
    QTest::newRow("branch with a letter, short") << "eAgencia"
                                                 << "1B"
                                                 << "001B";
    QTest::newRow("account") << "eConta"
                             << "123"
                             << "0000000123";
    // Eleven characters are one more than the width. Cutting them would turn the number into a
    // different account, so the text is kept whole.
    QTest::newRow("account never cut") << "eConta"
                                       << "12345678901"
                                       << "12345678901";
    QTest::newRow("cheque number") << "eCheque"
                                   << "45"
                                   << "000045";
    QTest::newRow("cheque number full") << "eCheque"
                                        << "123456"
                                        << "123456";
}

void TestChequeEntry::padsToTheFieldWidth() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, padded);
    QCOMPARE(PadOf(field)(typed), padded);
}

// DV depends on the bank when the remainder is 10; C1 runs over compensation, bank and branch together.
void TestChequeEntry::branchDigits_data() {
    // DV fits weights 9, 8, 7 and so on from the right, with the remainder by 11 as the digit:
    // 0012 gives 2*9 + 1*8 = 26, remainder 4.
    QTest::addColumn<QString>("comp");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("dv");
    QTest::addColumn<QString>("c1");
    QTest::newRow("branch") << "018"
                            << "341"
                            << "0012"
                            << "4"
                            << "4";
    // 6*9 = 54 leaves remainder 10, which is not a single digit, so the bank decides: X at 001, P
    // at 237 and 0 elsewhere.
    QTest::newRow("remainder 10 at bank 001") << "018"
                                              << "001"
                                              << "0006"
                                              << "X"
                                              << "7";
    QTest::newRow("remainder 10 at bank 237") << "018"
                                              << "237"
                                              << "0006"
                                              << "P"
                                              << "0";
    QTest::newRow("remainder 10 elsewhere") << "018"
                                            << "341"
                                            << "0006"
                                            << "0"
                                            << "0";
    QTest::newRow("branch empty, filled") << "018"
                                          << "341"
                                          << "0000"
                                          << "0"
                                          << "0";
    // C1 fits weights 2 to 9 from the right, starting again at 2, over the joined 0193410012. The
    // sum is 148, remainder 5, and 11 - 5 = 6. With compensation 018 the sum is 139, remainder 7,
    // which gives 4.
    QTest::newRow("compensation counts in C1, not in DV") << "019"
                                                          << "341"
                                                          << "0012"
                                                          << "4"
                                                          << "6";
}

void TestChequeEntry::branchDigits() {
    QFETCH(QString, comp);
    QFETCH(QString, bank);
    QFETCH(QString, branch);
    QFETCH(QString, dv);
    QFETCH(QString, c1);
    // The two calls take their arguments in different orders: branch before bank here, bank before
    // branch for C1. All are strings, so the compiler would not notice a swap.
    QCOMPARE(BranchCheckDigit(branch, bank), dv);
    QCOMPARE(C1CheckDigit(comp, bank, branch), c1);
}

void TestChequeEntry::accountAndChequeDigits_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("digit");
    // 3*2 + 2*3 + 1*4 = 16, remainder 5, and 11 - 5 = 6. The filled zeros add nothing to the sum.
    QTest::newRow("account") << "eConta"
                             << "0000000123"
                             << "6";
    // 5*2 + 4*3 = 22 leaves remainder 0. Taking that from 11 would give 11, which does not fit one
    // position, so the digit is 0.
    QTest::newRow("cheque number, remainder 0 gives 0") << "eCheque"
                                                        << "000045"
                                                        << "0";
}

void TestChequeEntry::accountAndChequeDigits() {
    QFETCH(QString, field);
    QFETCH(QString, number);
    QFETCH(QString, digit);
    QCOMPARE(field == QLatin1String("eConta") ? C2CheckDigit(number) : C3CheckDigit(number), digit);
}

// A number the host handed over with a letter in it has no check digit: the leave action reports it.
void TestChequeEntry::digitsRefuseLetters_data() {
    QTest::addColumn<QString>("digit");
    QTest::addColumn<QString>("number");
    QTest::newRow("DV") << "DV"
                        << "12B4";
    QTest::newRow("C1") << "C1"
                        << "12B4";
    QTest::newRow("C2") << "C2"
                        << "00000A0123";
    // A hyphen is refused just like a letter, so the number must be digits throughout.
    QTest::newRow("C3") << "C3"
                        << "0000-5";
}

void TestChequeEntry::digitsRefuseLetters() {
    QFETCH(QString, digit);
    QFETCH(QString, number);
    // Bank and compensation are proper digits, so the exception can only come from the number
    // under test.
    const QString bank = QStringLiteral("341");
    if (digit == QLatin1String("DV"))
        QVERIFY_THROWS_EXCEPTION(ScpcError, BranchCheckDigit(number, bank));
    else if (digit == QLatin1String("C1"))
        QVERIFY_THROWS_EXCEPTION(ScpcError, C1CheckDigit(QStringLiteral("018"), bank, number));
    else if (digit == QLatin1String("C2"))
        QVERIFY_THROWS_EXCEPTION(ScpcError, C2CheckDigit(number));
    else
        QVERIFY_THROWS_EXCEPTION(ScpcError, C3CheckDigit(number));
}

// A code is accepted when it is registered or when it is exactly "000". The caller supplies the
// registered flag, so no bank list is needed here.
void TestChequeEntry::bankCodeAcceptance_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("registered") << "341" << true << true;
    QTest::newRow("unregistered") << "999" << false << false;
    QTest::newRow("no bank, unregistered") << "000" << false << true;
    QTest::newRow("no bank, registered") << "000" << true << true;
    // Acceptance compares the text and not its value, so the code has to pass through PadBankCode
    // first, which turns "0" into "000".
    QTest::newRow("unpadded zero is not no bank") << "0" << false << false;
    QTest::newRow("empty is not no bank") << "" << false << false;
    // PadBankCode lets "abc" through unchanged, which makes this check the one that stops it.
    QTest::newRow("letters") << "abc" << false << false;
}

void TestChequeEntry::bankCodeAcceptance() {
    QFETCH(QString, code);
    QFETCH(bool, registered);
    QFETCH(bool, accepted);
    QCOMPARE(BankCodeAccepted(code, registered), accepted);
}

// Creates a QCoreApplication without any GUI, which is enough because the slots call plain
// functions on strings.
QTEST_GUILESS_MAIN(TestChequeEntry)
#include "tst_chequeentry.moc"
