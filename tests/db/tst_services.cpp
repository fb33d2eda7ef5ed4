// Configuration values, the server clock, the audit context and log, the key generator.
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Services.h"
#include "harness/TestDb.h"

#include <QFile>
#include <QTest>

using namespace scpc;
using namespace scpc::harness;

namespace {
// Points the alias at a database that does not exist, so any database access fails.
void breakConnection(const TestDb& db) {
    WriteConnectionFile(db.alias(), QString(), db.dir() + QStringLiteral("/nao-existe.fdb"));
}
// The breaking and the repairing rewrite only the alias's connection file. The database file stays
// as it was, so rows counted before a break can be compared with those counted after the repair.
void repairConnection(const TestDb& db) {
    WriteConnectionFile(db.alias(), QString(), db.databasePath());
}
// Counts the whole table, so callers take the number before the call under test and compare with
// it afterwards instead of assuming an empty log.
int auditCount(const TestDb& db) {
    return db.scalar(QStringLiteral("select count(*) from TBL_LOG_AUDITORIA")).toInt();
}
} // namespace

// Tests that use the database build a TestDb of their own. Several then break its connection on
// purpose: a call that still answers can only have used the cache or the machine itself, and one
// that throws must have gone to the database.
class TestServices : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and every data row. The cached server date
    // outlives a single TestDb, so without the reset a date left by one test would answer a
    // CachedDate call that another expects to fail.
    void init() { ResetServerClockCacheForTesting(); }
    void cleanup() { init(); }

    // The expected values match the rows inserted in the test: 9002 has a null text and 4.75,
    // which must read as an empty text and 4, not 5. Code 9999 is never inserted, and a missing
    // row gives the same defaults as null columns.
    void configurationValues_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("text and number") << 9001 << "Olá, operação" << 3;
        QTest::newRow("fraction keeps its integer part") << 9002 << "" << 4;
        QTest::newRow("null number") << 9003 << "só texto" << 0;
        QTest::newRow("missing row") << 9999 << "" << 0;
    }
    void configurationValues() {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(int, number);
        TestDb db;
        db.exec(QStringLiteral("insert into TBL_CONFIGURACAO (N_CODIGOCONFIGURACAO, STR_RESPOTA, N_RESPOSTAFLOAT) "
                               "values (9001, 'Olá, operação', 3)"));
        db.exec(QStringLiteral("insert into TBL_CONFIGURACAO (N_CODIGOCONFIGURACAO, STR_RESPOTA, N_RESPOSTAFLOAT) "
                               "values (9002, null, 4.75)"));
        db.exec(QStringLiteral("insert into TBL_CONFIGURACAO (N_CODIGOCONFIGURACAO, STR_RESPOTA, N_RESPOSTAFLOAT) "
                               "values (9003, 'só texto', null)"));
        QCOMPARE(ReadConfigText(code, db.alias()), text);
        QCOMPARE(ReadConfigFloat(code, db.alias()), number);
    }

    // A missing row gives a default, but an unreachable database has to throw, so that a caller
    // cannot take a failure for an unset value.
    void configurationFailureTravels() {
        TestDb db;
        breakConnection(db);
        QVERIFY_THROWS_EXCEPTION(ScpcError, ReadConfigText(126, db.alias()));
        QVERIFY_THROWS_EXCEPTION(ScpcError, ReadConfigFloat(421, db.alias()));
    }

    void cachedDateAsksTheServerOncePerDay() {
        TestDb db;
        QDateTime now = QDateTime::currentDateTime();
        // The lambda holds a reference to now, so moving that variable on by a day below also
        // moves the local clock that ServerClock sees.
        const ScopedLocalClock clock([&now] { return now; });

        // This call has to come before the connection is broken: init emptied the cache, so only
        // the server can answer it.
        const QDateTime first = ServerClock(ClockKind::CachedDate, db.alias());
        QCOMPARE(first.time(), QTime(0, 0));
        breakConnection(db);
        // Same local day: answered from the cache, the database is not touched.
        QCOMPARE(ServerClock(ClockKind::CachedDate, db.alias()), first);
        // A new local day: the server is asked again (and here it cannot be reached).
        now = now.addDays(1);
        QVERIFY_THROWS_EXCEPTION(ScpcError, ServerClock(ClockKind::CachedDate, db.alias()));
    }

    void onlyTheDateKindFillsTheCache() {
        TestDb db;
        const QDateTime dateTime = ServerClock(ClockKind::DateTime, db.alias());
        QVERIFY(dateTime.date() >= QDate(2024, 1, 1));
        const QDateTime time = ServerClock(ClockKind::Time, db.alias());
        // A Time answer carries just a time of day, on the fixed date 1899-12-30, the zero day of
        // OLE Automation dates.
        QCOMPARE(time.date(), QDate(1899, 12, 30));
        breakConnection(db);
        // With the database out of reach, CachedDate could succeed only from the cache. The
        // exception shows that neither the DateTime nor the Time call stored a date there.
        QVERIFY_THROWS_EXCEPTION(ScpcError, ServerClock(ClockKind::CachedDate, db.alias()));

        repairConnection(db);
        const QDateTime date = ServerClock(ClockKind::Date, db.alias());
        QCOMPARE(date.time(), QTime(0, 0));
        breakConnection(db);
        // The same probe as above now succeeds, because the Date call before the break left its
        // date in the cache.
        QCOMPARE(ServerClock(ClockKind::CachedDate, db.alias()), date);
    }

    void pre1900AnswersAreRetriedThreeTimes_data() {
        QTest::addColumn<int>("badAnswers");
        QTest::addColumn<bool>("fromServer");
        // With 3 bad answers, queries one to three return 1899-12-31 and the fourth, the last
        // retry, returns the real date. With 4, all four are bad and the local clock is used
        // instead.
        QTest::newRow("valid on the third retry") << 3 << true;
        QTest::newRow("still invalid after three retries") << 4 << false;
    }
    void pre1900AnswersAreRetriedThreeTimes() {
        QFETCH(int, badAnswers);
        QFETCH(bool, fromServer);
        TestDb db;
        // The sequence counts the queries inside the server. Firebird generators stand outside
        // transaction control, so the count holds even if a query's transaction is rolled back.
        db.exec(QStringLiteral("create sequence clock_probe"));
        // A fixed moment, so that a result equal to it can be told apart from the server's own
        // time.
        const QDateTime local(QDate(2031, 7, 4), QTime(10, 11, 12));
        const ScopedLocalClock clock([local] { return local; });
        // The server answers a date before 1900 for its first badAnswers queries, then its real date.
        const ScopedServerClockStatement statement(
            QStringLiteral("select current_timestamp as DataHora, case when gen_id(clock_probe, 1) <= %1 then "
                           "date '1899-12-31' else current_date end as Data, current_time as Hora from rdb$database")
                .arg(badAnswers));

        const QDateTime value = ServerClock(ClockKind::DateTime, db.alias());
        QCOMPARE(value == local, !fromServer);
        // A step of 0 reads the sequence without advancing it. Both rows end at 4: one because the
        // fourth answer is valid, the other because the retries are used up.
        QCOMPARE(db.scalar(QStringLiteral("select gen_id(clock_probe, 0) from rdb$database")).toInt(),
                 4); // the first query and exactly three retries

        // The local fallback of a Date call gives the local date and leaves the cache alone.
        db.exec(QStringLiteral("alter sequence clock_probe restart with 0"));
        // The sequence was rewound first, so this call meets bad answers again instead of going on
        // from the earlier count.
        const QDateTime date = ServerClock(ClockKind::Date, db.alias());
        if (fromServer) {
            QVERIFY(date.date() != local.date());
        } else {
            QCOMPARE(date, QDateTime(local.date(), QTime(0, 0)));
            breakConnection(db);
            QVERIFY_THROWS_EXCEPTION(ScpcError, ServerClock(ClockKind::CachedDate, db.alias()));
        }
    }

    // The name depends on the machine that runs the test, so only its limits can be checked.
    void computerNameIsCutTo15() {
        const QString name = ComputerName();
        QVERIFY(!name.isEmpty());
        QVERIFY(name.size() <= 15);
    }

    void auditContext() {
        TestDb db;
        // The terminal is registered under this machine's own name, because ResolveAuditContext
        // receives no station and has to find terminal 77 through that name.
        const QString station = ComputerName();
        db.exec(QStringLiteral("insert into TBL_CADASTROTERMINAL (n_codigoterminal, str_descricao) values (77, '%1')")
                    .arg(station));
        db.exec(QStringLiteral("insert into tbl_historico (n_codigohistorico, n_codigooperacao, n_codigooperador, "
                               "n_codigoterminal) values (90001, 188, 1, 77)"));
        db.exec(QStringLiteral("insert into tbl_historico (n_codigohistorico, n_codigooperacao, n_codigooperador, "
                               "n_codigoterminal) values (90002, 188, 1, 77)"));
        // The highest code belongs to operation 189 and must be passed over; of the two entries
        // for operation 188, the later one, 90002, is expected.
        db.exec(QStringLiteral("insert into tbl_historico (n_codigohistorico, n_codigooperacao, n_codigooperador, "
                               "n_codigoterminal) values (90003, 189, 1, 77)"));
        const int group = db.scalar(QStringLiteral("select n_codigogrupoacesso from tbl_operador where "
                                                   "n_codigooperador = 1"))
                              .toInt();
        // The group must not be 0 here, or the checks below could not tell a group that was found
        // from one whose lookup failed.
        QVERIFY(group != 0);

        AuditContext context = ResolveAuditContext(1, db.alias());
        QCOMPARE(context.Station, station);
        QCOMPARE(context.AccessGroup, group);
        QCOMPARE(context.HistoryCode, 90002);

        // The history table gone: what was found before the failure is kept.
        db.exec(QStringLiteral("drop table tbl_historico"));
        context = ResolveAuditContext(1, db.alias());
        QCOMPARE(context.Station, station);
        QCOMPARE(context.AccessGroup, group);
        QCOMPARE(context.HistoryCode, 0);

        breakConnection(db);
        // Without a database the station name still comes from the machine, while both codes fall
        // back to 0 and nothing is thrown.
        context = ResolveAuditContext(1, db.alias());
        QCOMPARE(context.Station, station);
        QCOMPARE(context.AccessGroup, 0);
        QCOMPARE(context.HistoryCode, 0);
    }

    void unregisteredStationUsesTerminalZero() {
        TestDb db;
        // With no terminal registered, the history is searched under terminal code 0. It is
        // emptied too, so that the first answer is 0 and the entry inserted afterwards is the only
        // one to be found.
        db.exec(QStringLiteral("delete from TBL_CADASTROTERMINAL"));
        db.exec(QStringLiteral("delete from tbl_historico"));
        QCOMPARE(ResolveAuditContext(1, db.alias()).HistoryCode, 0);
        db.exec(QStringLiteral("insert into tbl_historico (n_codigohistorico, n_codigooperacao, n_codigooperador, "
                               "n_codigoterminal) values (5, 188, 1, 0)"));
        QCOMPARE(ResolveAuditContext(1, db.alias()).HistoryCode, 5);
    }

    void auditEntry_data() {
        QTest::addColumn<int>("operatorCode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("station");
        QTest::addColumn<int>("storedOperator");
        QTest::newRow("ordinary") << 5 << "CPF/CNPJ: 123|Consulta: Ação|Resultado: ok|Via: XML|"
                                  << "CAIXA01" << 5;
        // The text is cut to 4096 characters and the station to 100. The limit counts characters,
        // not bytes: é takes two bytes in UTF-8, yet 4096 of them are kept.
        QTest::newRow("long text and station are cut") << 1 << QString(5000, u'é') << QString(130, u'x') << 1;
        // The stored code is the low 16 bits read as a signed number: 70000 becomes 4464, and
        // 40000, being above 32767, becomes -25536.
        QTest::newRow("operator code wraps to 16 bits") << 70000 << "x"
                                                        << "CAIXA01" << 70000 - 65536;
        QTest::newRow("negative 16-bit code") << 40000 << "x"
                                              << "CAIXA01" << 40000 - 65536;
    }
    void auditEntry() {
        QFETCH(int, operatorCode);
        QFETCH(QString, text);
        QFETCH(QString, station);
        QFETCH(int, storedOperator);
        TestDb db;
        const int before = auditCount(db);
        WriteAuditLog(operatorCode, text, db.alias(), station, 123, 4);
        QCOMPARE(auditCount(db), before + 1);

        // The new entry is found by the highest key, which relies on the generator handing out
        // keys above those already in the table.
        const QString where = QStringLiteral(" from TBL_LOG_AUDITORIA where ID_LOG = (select max(ID_LOG) from "
                                             "TBL_LOG_AUDITORIA)");
        QCOMPARE(db.scalar(QStringLiteral("select DADOS") + where).toString(), text.left(4096));
        QCOMPARE(db.scalar(QStringLiteral("select Estacao") + where).toString(), station.left(100));
        QCOMPARE(db.scalar(QStringLiteral("select N_CODIGOOPERADOR") + where).toInt(), storedOperator);
        // In SQL, joining with a null gives null, so this one comparison also fails if any of the
        // five columns was left empty. The group (4) comes before the history code (123), the
        // reverse of the argument order above.
        QCOMPARE(db.scalar(QStringLiteral("select OPERACAO || '|' || Modulo || '|' || STR_FORMULARIO || '|' || "
                                          "N_CODIGOGRUPO || '|' || N_CODIGOHISTORICO") +
                           where)
                     .toString(),
                 QStringLiteral("O|Consulta SCPC|frmSerasa|4|123"));
        // The ten minutes of tolerance leave room for a slow run and small clock differences.
        const QDateTime when = db.scalar(QStringLiteral("select DH_ACAO") + where).toDateTime();
        QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTime())) < 600);
    }

    // Unlike the configuration readers, WriteAuditLog must not throw; an exception escaping from
    // it would fail this test. The connection is repaired before counting, since the count needs
    // the database.
    void auditFailuresAreSwallowed() {
        TestDb db;
        const int before = auditCount(db);
        breakConnection(db);
        WriteAuditLog(1, QStringLiteral("nada"), db.alias(), QStringLiteral("CAIXA01"), 0, 0);
        repairConnection(db);
        QCOMPARE(auditCount(db), before);

        // The key generator gone: still no exception and no row.
        db.exec(QStringLiteral("drop procedure STD_GENERATOR_ID_CHAR"));
        WriteAuditLog(1, QStringLiteral("nada"), db.alias(), QStringLiteral("CAIXA01"), 0, 0);
        QCOMPARE(auditCount(db), before);
    }

    void sequentialKeysIncrease() {
        TestDb db;
        const int a = NextSequentialId(QStringLiteral("TBL_LOG_AUDITORIA"), QStringLiteral("ID_LOG"), db.alias());
        const int b = NextSequentialId(QStringLiteral("TBL_LOG_AUDITORIA"), QStringLiteral("ID_LOG"), db.alias());
        QVERIFY(b > a);
        // On an empty table max gives null, which coalesce turns into 0, so the first key must
        // then still be positive.
        const int maxSeeded =
            db.scalar(QStringLiteral("select coalesce(max(ID_LOG), 0) from TBL_LOG_AUDITORIA")).toInt();
        QVERIFY(a > maxSeeded);
    }

    void logoDirectoryIsBesideTheProgramFolder() {
        // The last folder of the program's path is replaced, not extended. The expected result
        // ends in a slash, so a file name can be appended directly.
        const ScopedProgramDirectory programDir(QStringLiteral("/opt/Tavrino/Bin"));
        QCOMPARE(LogoDirectory(), QStringLiteral("/opt/Tavrino/BANCO DE DADOS/Logos/"));
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
