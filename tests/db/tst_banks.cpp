// The bank register lookup used by the complement window, and the window's check built on it.
#include "controller/ScpcError.h"
#include "dao/DAO.Banks.h"
#include "harness/TestDb.h"
#include "workflow/ChequeEntry.h"

#include <QTest>

using namespace scpc;
using namespace scpc::harness;

// Checks the bank lookup and the acceptance rule built on it against rows the tests write
// themselves. The two table-driven tests empty tbl_bancos first, so their results depend on no
// bank that TestDb may already hold. LookUpBank matches the code exactly as given and reports
// whether it was found and under what name, while VerifyBankCode adds that "000" is accepted even
// when it is not registered.
class TestBanks : public QObject {
    Q_OBJECT

private slots:
    void looksUpTheCodeAsItStands_data();
    void looksUpTheCodeAsItStands();
    void unreachableDatabaseRaisesWithItsMessage();
    void bankCheckOfTheChequeField_data();
    void bankCheckOfTheChequeField();
};

void TestBanks::looksUpTheCodeAsItStands_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("name");
    QTest::newRow("registered, accents kept") << "901" << true << QStringLiteral("Banco Ação & Crédito");
    // The row exists with a null name, which must come back as found with an empty text; the name
    // alone cannot tell a registered bank from an unknown one.
    QTest::newRow("registered without a name") << "902" << true << "";
    QTest::newRow("unregistered") << "903" << false << "";
    // "001" is registered, so a lookup that added zeros would find a bank here. Padding is left to
    // the caller.
    QTest::newRow("not padded for the caller") << "1" << false << "";
    QTest::newRow("padded") << "001" << true << "Banco Um";
    QTest::newRow("letters") << "abc" << false << "";
    QTest::newRow("quote stays a value") << "1' or '1" << false << "";
    // Starts with the registered 901, so a code cut to three characters would wrongly match. It
    // must give "not found" and raise no error.
    QTest::newRow("longer than the column") << "90100000000" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void TestBanks::looksUpTheCodeAsItStands() {
    QFETCH(QString, code);
    QFETCH(bool, found);
    QFETCH(QString, name);
    TestDb db;
    db.exec(QStringLiteral("delete from tbl_bancos"));
    db.exec(QStringLiteral("insert into tbl_bancos (str_codigobanco, str_nomebanco) values ('901', 'Banco Ação & Crédito')"));
    db.exec(QStringLiteral("insert into tbl_bancos (str_codigobanco, str_nomebanco) values ('902', null)"));
    db.exec(QStringLiteral("insert into tbl_bancos (str_codigobanco, str_nomebanco) values ('001', 'Banco Um')"));
    const BankLookup bank = LookUpBank(code, db.alias());
    QCOMPARE(bank.Found, found);
    QCOMPARE(bank.Name, name);
}

void TestBanks::unreachableDatabaseRaisesWithItsMessage() {
    TestDb db;
    // Defines a second alias whose database file does not exist, leaving the good one untouched.
    WriteConnectionFile(QStringLiteral("SEMBANCO"), QString(), db.dir() + QStringLiteral("/nao-existe.fdb"));
    try {
        LookUpBank(QStringLiteral("001"), QStringLiteral("SEMBANCO"));
        QFAIL("a lookup on a missing database must raise");
    } catch (const ScpcError& e) {
        QVERIFY(!e.message().isEmpty());
    }
    // The failed attempt leaves nothing behind: the next lookup on a good database works.
    db.exec(QStringLiteral("insert into tbl_bancos (str_codigobanco, str_nomebanco) values ('904', 'Outro')"));
    QCOMPARE(LookUpBank(QStringLiteral("904"), db.alias()).Name, QStringLiteral("Outro"));
}

void TestBanks::bankCheckOfTheChequeField_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("registered") << "001" << "Banco Um" << true;
    QTest::newRow("unregistered") << "903" << "" << false;
    // No row for "000" is inserted in this case, so acceptance cannot come from the table.
    QTest::newRow("no bank, unregistered") << "000" << "" << true;
    QTest::newRow("no bank, registered, name shown") << "000" << "Sem banco" << true;
    QTest::newRow("not padded here") << "1" << "" << false;
}

void TestBanks::bankCheckOfTheChequeField() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    TestDb db;
    db.exec(QStringLiteral("delete from tbl_bancos"));
    db.exec(QStringLiteral("insert into tbl_bancos (str_codigobanco, str_nomebanco) values ('001', 'Banco Um')"));
    // The code is tested too because the "001" row also has a name, and its bank is already
    // inserted above.
    if (!name.isEmpty() && code == QLatin1String("000"))
        db.exec(QStringLiteral("insert into tbl_bancos (str_codigobanco, str_nomebanco) values ('000', 'Sem banco')"));
    const BankCheck bank = VerifyBankCode(code, db.alias());
    // A refused code must carry no name, as the rows for 903 and 1 expect.
    QCOMPARE(bank.Name, name);
    QCOMPARE(bank.Accepted, accepted);
}

QTEST_GUILESS_MAIN(TestBanks)
#include "tst_banks.moc"
