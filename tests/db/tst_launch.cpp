// The host's launch arguments, the operator and store look-ups and the start-up settings.
#include "dao/DAO.Connection.h"
#include "harness/TestDb.h"
#include "workflow/Launch.h"

#include <QFile>
#include <QTest>

using namespace scpc;
using namespace scpc::harness;

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. The slots that need a database each build their own TestDb and pass its
// alias on, so the look-ups run against that database.
class TestLaunch : public QObject {
    Q_OBJECT
private slots:
    // The columns follow the order of the launch arguments: store, operator, alias, document,
    // mode, consultation number and mode data. The store, the operator and the consultation are
    // numbers, the rest stays text.
    void arguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("store");
        QTest::addColumn<int>("operatorCode");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("modeData");
        // Without arguments the two codes are -1 and the consultation is 0, while the alias falls
        // back to NOVOBANCO.
        QTest::newRow("none") << QStringList{} << -1 << -1 << "NOVOBANCO"
                              << ""
                              << "" << 0 << "";
        // The first argument decides whether the others are read. With "" in front, "5" and "LOJA"
        // are dropped and the result equals that of an empty list.
        QTest::newRow("empty first argument ignores the rest")
            << QStringList{"", "5", "LOJA"} << -1 << -1 << "NOVOBANCO"
            << ""
            << "" << 0 << "";
        QTest::newRow("all seven") << QStringList{"1", "5", "LOJA", "52998224725", "Cheque", "77", "dados"} << 1 << 5
                                   << "LOJA"
                                   << "52998224725"
                                   << "Cheque" << 77 << "dados";
        // Once the first argument has text, a given alias counts even when it is "". The list also
        // stops after six entries, so the mode data must come out empty.
        QTest::newRow("empty alias replaces the default") << QStringList{"1", "5", "", "", "", "0"} << 1 << 5 << ""
                                                          << ""
                                                          << "" << 0 << "";
        // A leading blank and a sign are accepted in numbers: " 2" gives 2, "+5" gives 5 and "-3"
        // stays negative. The mode data "4" is not converted.
        QTest::newRow("signs and blanks") << QStringList{" 2", "+5", "X", "", "Resultado", "-3", "4"} << 2 << 5 << "X"
                                          << ""
                                          << "Resultado" << -3 << "4";
    }
    void arguments() {
        QFETCH(QStringList, args);
        const LaunchContext c = ReadLaunchArguments(args);
        QTEST(c.StoreCode, "store");
        QTEST(c.OperatorCode, "operatorCode");
        QTEST(c.DatabaseName, "alias");
        QTEST(c.Document, "document");
        QTEST(c.Mode, "mode");
        QTEST(c.ConsultationId, "id");
        QTEST(c.ModeData, "modeData");
        // No argument sets the person kind, so it must be "F" for every row, whatever the document
        // is.
        QCOMPARE(c.PersonKind, QStringLiteral("F"));
    }

    // Every row has text in its first argument, because an empty one would end the reading before
    // any number is converted. The message quotes the refused text, which shows which argument was
    // at fault.
    void badNumbersEndStartUp_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("store") << QStringList{"1a", "5", "X", "", "", "0"} << "'1a' não é um valor inteiro válido";
        QTest::newRow("operator") << QStringList{"1", "cinco", "X", "", "", "0"}
                                  << "'cinco' não é um valor inteiro válido";
        // An operator that is not there is refused like an empty one, so nothing stands between
        // the quotes.
        QTest::newRow("operator missing") << QStringList{"1"} << "'' não é um valor inteiro válido";
        QTest::newRow("consultation") << QStringList{"1", "5", "X", "", "", "1,5"}
                                      << "'1,5' não é um valor inteiro válido";
        // Store and operator are valid here. The list ends after the alias, so the refusal comes
        // from the sixth argument.
        QTest::newRow("consultation missing") << QStringList{"1", "5", "X"} << "'' não é um valor inteiro válido";
    }
    void badNumbersEndStartUp() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        try {
            // Only an ScpcError is caught below. When the call returns normally, QFAIL ends the
            // row as failed.
            ReadLaunchArguments(args);
            QFAIL("the arguments should have been refused");
        } catch (const ScpcError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    // The length decides the kind: 14 digits give "J" with the CNPJ mask and 11 give "F" with the
    // CPF mask. For another length both results stay empty.
    void prefill_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("CNPJ") << "11222333000181"
                              << "J"
                              << "11.222.333/0001-81";
        QTest::newRow("CPF") << "52998224725"
                             << "F"
                             << "529.982.247-25";
        // The text has 13 characters with its blanks and 11 without, so the blanks must go before
        // the length is judged.
        QTest::newRow("CPF with blanks") << " 52998224725 "
                                         << "F"
                                         << "529.982.247-25";
        QTest::newRow("other length") << "5299822472"
                                      << ""
                                      << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void prefill() {
        QFETCH(QString, document);
        const DocumentPrefill p = PrefillFor(document);
        QTEST(p.PersonKind, "kind");
        QTEST(p.Text, "text");
    }

    void operatorLookUp_data() {
        QTest::addColumn<int>("operatorCode");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::newRow("known") << 5 << true << "Luís Antônio Simões";
        // The operator exists but has no employee to take a name from. The answer is still true,
        // so an empty name alone does not mean an unknown operator.
        QTest::newRow("known without employee") << 9 << true << "";
        QTest::newRow("unknown") << 404 << false << "";
    }
    void operatorLookUp() {
        QFETCH(int, operatorCode);
        QFETCH(bool, found);
        TestDb db;
        LaunchContext c;
        c.DatabaseName = db.alias();
        c.OperatorCode = operatorCode;
        // The look-up returns whether the operator exists and writes the name into the same
        // context, so this line must run before the name is compared.
        QCOMPARE(FindOperator(c), found);
        QTEST(c.OperatorName, "name");
    }

    void storeName_data() {
        QTest::addColumn<int>("store");
        QTest::addColumn<QString>("name");
        QTest::newRow("store with accents") << 1 << "Comércio de Calçados São João Ltda";
        // An excluded store gives the same empty name as store 99, which does not exist.
        QTest::newRow("excluded store") << 2 << "";
        // The store's name must not depend on its city: a look-up that demanded a matching city
        // row would lose this store.
        QTest::newRow("city not registered") << 3 << "Calçados São João Outlet Ltda";
        QTest::newRow("unknown store") << 99 << "";
    }
    void storeName() {
        QFETCH(int, store);
        TestDb db;
        LaunchContext c;
        c.DatabaseName = db.alias();
        c.StoreCode = store;
        QTEST(StoreName(c), "name");
    }

    void startupSettings() {
        TestDb db;
        // The stored text is longer than the code: of '01X' only "01" may arrive in the settings.
        db.exec(QStringLiteral("update TBL_CONFIGURACAO set STR_RESPOTA = '01X' where N_CODIGOCONFIGURACAO = 130"));
        const StartupSettings s = LoadStartupSettings(db.alias());
        QCOMPARE(s.DefaultScoreCode, QStringLiteral("01"));
        QCOMPARE(s.MemberCode, QStringLiteral("123456"));
        QCOMPARE(s.SocketPassword, QStringLiteral("TAV2024"));
        QCOMPARE(s.XmlPassword, QStringLiteral("XmlSenha#1391"));
        QCOMPARE(s.PartnerLogo, 1);
        QCOMPARE(s.SocketHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(s.SocketPort, QStringLiteral("19161"));

        // Typed by hand with blanks around: the codes, host and port are read without them, and the
        // passwords as they stand (a blank may belong to one).
        db.exec(QStringLiteral("update TBL_CONFIGURACAO set STR_RESPOTA = ' ' || STR_RESPOTA || ' ' "
                               "where N_CODIGOCONFIGURACAO in (126, 127, 128, 129, 130)"));
        // The settings are loaded again after the update, so values kept from the first call would
        // fail here. Row 130 now holds ' 01X ', and the blank in front must go before the text is
        // cut, or the code would become " 0".
        const StartupSettings blanks = LoadStartupSettings(db.alias());
        QCOMPARE(blanks.DefaultScoreCode, QStringLiteral("01"));
        QCOMPARE(blanks.MemberCode, QStringLiteral("123456"));
        QCOMPARE(blanks.SocketPassword, QStringLiteral(" TAV2024 "));
        QCOMPARE(blanks.SocketHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(blanks.SocketPort, QStringLiteral("19161"));

        // A missing row is no error: empty text, logo 0.
        db.exec(QStringLiteral("delete from TBL_CONFIGURACAO where N_CODIGOCONFIGURACAO in (126, 421)"));
        const StartupSettings missing = LoadStartupSettings(db.alias());
        // Comparing with QString() accepts a null as well as an empty text, as Qt treats the two
        // as equal.
        QCOMPARE(missing.MemberCode, QString());
        QCOMPARE(missing.PartnerLogo, 0);
    }
};

QTEST_GUILESS_MAIN(TestLaunch)
#include "tst_launch.moc"
