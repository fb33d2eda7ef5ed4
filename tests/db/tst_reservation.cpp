// The repeat check and the reservation of a consultation as one step, with several stations (each a
// connection of its own, on a thread of its own) asking at the same moment, on the embedded engine and on
// the Firebird server on loopback.
#include "ApplicationQuitting.h"
#include "FirebirdServer.h"
#include "ScopedEnvironment.h"
#include "harness/TypeHolder.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Connection.h"
#include "dao/DAO.Services.h"
#include "harness/TestDb.h"
#include "workflow/RepeatBlock.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <latch>
#include <thread>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

namespace {

const QString kType = QStringLiteral("Consulta:222 - Localização e Cadastro|");

QString prefixFor(const QString& document) {
    return QStringLiteral("CPF/CNPJ:") + document + u'|' + kType;
}

int count(const QString& alias, const QString& sql) {
    auto connection = TConnection::CreateConnection(alias);
    return connection->Select(sql).first().value(0).toInt();
}

// Points the test database's alias at the server when the row asks for it; false when there is none.
bool useEngine(TestDb& db, const QString& engine) {
    if (engine == u"embedded")
        return true;
    const ServerInfo server = FirebirdServer();
    if (server.host.isEmpty())
        return false;
    // The watchdog looks through the embedded engine, which would take the file away from the server.
    db.setStatementLimit(24 * 3600);
    WriteConnectionFile(db.alias(), server.host, db.databasePath(), QStringLiteral("SYSDBA"), server.password);
    return true;
}

struct Outcome {
    std::atomic<int> reserved{0};
    std::atomic<int> refused{0};
    QStringList errors;
    std::mutex errorsMutex;
};

// Every station reserves at the same moment; stations with the same document ask for the same consultation.
void reserveTogether(const QString& alias, const QStringList& documents, Outcome& outcome) {
    std::latch ready(documents.size());
    std::vector<std::thread> stations;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        stations.emplace_back([&, i] {
            const AuditContext audit{QStringLiteral("CAIXA-%1").arg(i), 0, 0};
            ready.arrive_and_wait();
            try {
                if (ReserveOrRefuse(prefixFor(documents[i]), QStringLiteral("Via:XML|"), QStringLiteral("F"),
                                    QStringLiteral("222"), 5, audit, alias)
                        .Reserved())
                    ++outcome.reserved;
                else
                    ++outcome.refused;
            } catch (const ScpcError& error) {
                std::lock_guard lock(outcome.errorsMutex);
                outcome.errors << error.message();
            }
        });
    }
    for (auto& station : stations)
        station.join();
}

} // namespace

class TestReservation : public QObject {
    Q_OBJECT
private slots:
    void exactlyOneOfSimultaneousStationsGoes_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("stations");
        QTest::addColumn<bool>("sameDocument");
        for (const char* engine : {"embedded", "server"}) {
            for (int stations : {2, 4, 8})
                QTest::addRow("%s, %d stations, same document", engine, stations) << engine << stations << true;
            QTest::addRow("%s, 8 stations, different documents", engine) << engine << 8 << false;
        }
    }
    void exactlyOneOfSimultaneousStationsGoes() {
        QFETCH(QString, engine);
        QFETCH(int, stations);
        QFETCH(bool, sameDocument);
        TestDb db;
        if (!useEngine(db, engine))
            QSKIP("no Firebird server was started for this run (the test command starts one)");
        // The driver is loaded here once, not by the first stations at the same moment.
        count(db.alias(), QStringLiteral("select count(*) from rdb$database"));

        // Rounds, so that the stations meet in every order the machine produces.
        constexpr int kRounds = 8;
        for (int round = 0; round < kRounds; ++round) {
            QStringList documents;
            for (int i = 0; i < stations; ++i)
                documents << QStringLiteral("R%1-%2").arg(round).arg(sameDocument ? 0 : i);
            Outcome outcome;
            reserveTogether(db.alias(), documents, outcome);
            QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join(u'\n')));
            QCOMPARE(outcome.reserved.load(), sameDocument ? 1 : stations);
            QCOMPARE(outcome.refused.load(), sameDocument ? stations - 1 : 0);
        }
        // Every reservation is one "Enviada" entry, and a refused station wrote none.
        QCOMPARE(count(db.alias(), QStringLiteral("select count(*) from tbl_log_auditoria where dados like "
                                                  "'%|Resultado:Enviada|Via:XML|'")),
                 sameDocument ? kRounds : kRounds * stations);
        QCOMPARE(count(db.alias(), QStringLiteral("select count(*) from tbl_log_auditoria")),
                 sameDocument ? kRounds : kRounds * stations);
    }

    // A station holding the type's row (here a plain transaction that is also writing an "Enviada") keeps
    // the next one waiting; once it commits, the waiting station starts again and sees the entry.
    void aWaitingStationSeesWhatTheHolderCommitted_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("holderCommits");
        QTest::newRow("embedded, holder commits") << "embedded" << true;
        QTest::newRow("embedded, holder rolls back") << "embedded" << false;
        QTest::newRow("server, holder commits") << "server" << true;
        QTest::newRow("server, holder rolls back") << "server" << false;
    }
    void aWaitingStationSeesWhatTheHolderCommitted() {
        QFETCH(QString, engine);
        QFETCH(bool, holderCommits);
        TestDb db;
        if (!useEngine(db, engine))
            QSKIP("no Firebird server was started for this run (the test command starts one)");
        const ConnectionDefinition def = TConnection::ReadConnectionFile(db.alias());
        const QString name = QStringLiteral("holder");
        bool reserved = false;
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
            holder.setHostName(def.Server);
            holder.setDatabaseName(def.Database);
            holder.setUserName(def.UserName);
            holder.setPassword(def.Password);
            QVERIFY(holder.open());
            QVERIFY(holder.transaction());
            {
                QSqlQuery q(holder);
                QVERIFY(q.exec(QStringLiteral("select str_codigo_scpc from tbl_tarifa_consulta_scpc where "
                                              "str_fisico_juridico = 'F' and str_codigo_scpc = '222' with lock")));
                QVERIFY(q.next());
                q.finish();
                QVERIFY(q.exec(QStringLiteral("insert into tbl_log_auditoria (id_log, operacao, dados, dh_acao) "
                                              "values (900001, 'O', '%1Resultado:Enviada|Via:XML|', "
                                              "current_timestamp)")
                                   .arg(prefixFor(QStringLiteral("529.982.247-25")))));
            }
            std::atomic<bool> done{false};
            QString error;
            std::thread station([&] {
                try {
                    reserved = ReserveOrRefuse(prefixFor(QStringLiteral("529.982.247-25")), QStringLiteral("Via:XML|"),
                                               QStringLiteral("F"), QStringLiteral("222"), 5,
                                               AuditContext{QStringLiteral("CAIXA-02"), 0, 0}, db.alias())
                                   .Reserved();
                } catch (const ScpcError& e) {
                    error = e.message();
                }
                done = true;
            });
            // The station is meant to be stuck on the held row for as long as the holder keeps it, so this
            // pause cannot race: a slow machine only lets the station reach its wait later, and a station
            // that does not wait at all is done well within it.
            QTest::qWait(700);
            const bool waited = !done;
            if (holderCommits)
                holder.commit();
            else
                holder.rollback();
            station.join();
            holder.close();
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY2(waited, "the station did not wait for the row's holder");
        }
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(reserved, !holderCommits);
        QCOMPARE(count(db.alias(), QStringLiteral("select count(*) from tbl_log_auditoria")), 1);
    }

    // A station holding the type (frozen, say) keeps the next one waiting only as long as the setting
    // allows; then the consultation stops with nothing written, another type goes meanwhile, and the
    // same one goes at once after the release.
    void aHeldTypeStopsTheWaitWithNothingWritten_data() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("embedded") << "embedded";
        QTest::newRow("server") << "server";
    }
    void aHeldTypeStopsTheWaitWithNothingWritten() {
        QFETCH(QString, engine);
        TestDb db;
        if (!useEngine(db, engine))
            QSKIP("no Firebird server was started for this run (the test command starts one)");
        // Two seconds, not one: the engine's lock time-out ticks by the second, so a one-second wait can end
        // at any moment of that second, too soon for the window's timer to be seen.
        const ScopedEnvironment shortWait("SCPC_RESERVATION_WAIT_SECONDS", "2");
        const QString document = QStringLiteral("529.982.247-25");
        TypeHolder holder(db.alias(), QStringLiteral("F"), QStringLiteral("222"));
        QVERIFY(holder.Holding());

        // The window's thread keeps its event loop turning while it waits: a timer of that thread fires.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(50);
        try {
            ReserveOrRefuse(prefixFor(document), QStringLiteral("Via:XML|"), QStringLiteral("F"), QStringLiteral("222"),
                            5, AuditContext{QStringLiteral("CAIXA-02"), 0, 0}, db.alias());
            QFAIL("the reservation went on while another station held the type");
        } catch (const ReservationStopped& error) {
            QCOMPARE(error.message(), QStringLiteral("Outra estação está consultando este tipo de consulta neste "
                                                     "momento; tente novamente em alguns segundos."));
        }
        ticker.stop();
        QVERIFY(ticks > 0);
        QCOMPARE(count(db.alias(), QStringLiteral("select count(*) from tbl_log_auditoria")), 0);

        const QString otherType = QStringLiteral("CPF/CNPJ:") + document + QStringLiteral("|Consulta:353 - Score|");
        QVERIFY(ReserveOrRefuse(otherType, QStringLiteral("Via:XML|"), QStringLiteral("F"), QStringLiteral("353"), 5,
                                AuditContext{QStringLiteral("CAIXA-03"), 0, 0}, db.alias())
                    .Reserved());

        holder.Release();
        QVERIFY(ReserveOrRefuse(prefixFor(document), QStringLiteral("Via:XML|"), QStringLiteral("F"),
                                QStringLiteral("222"), 5, AuditContext{QStringLiteral("CAIXA-02"), 0, 0}, db.alias())
                    .Reserved());
        QCOMPARE(count(db.alias(), QStringLiteral("select count(*) from tbl_log_auditoria where dados like "
                                                  "'%|Resultado:Enviada|Via:XML|'")),
                 2);
    }

    // The module told to end while it waits for the type: the wait ends then, not when the holder lets
    // go (the wait allowed here is far longer than the test's), nothing is reserved, and the attachment
    // keeps no lock of its own: once the holder is gone the type is free.
    void closingDuringTheWaitEndsItAndReservesNothing_data() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("embedded") << "embedded";
        QTest::newRow("server") << "server";
    }
    void closingDuringTheWaitEndsItAndReservesNothing() {
        QFETCH(QString, engine);
        TestDb db;
        if (!useEngine(db, engine))
            QSKIP("no Firebird server was started for this run (the test command starts one)");
        const ScopedEnvironment longWait("SCPC_RESERVATION_WAIT_SECONDS", "120");
        TypeHolder holder(db.alias(), QStringLiteral("F"), QStringLiteral("222"));
        QVERIFY(holder.Holding());
        QString message;
        {
            const ApplicationQuitting quitting(300);
            try {
                ReserveOrRefuse(prefixFor(QStringLiteral("529.982.247-25")), QStringLiteral("Via:XML|"),
                                QStringLiteral("F"), QStringLiteral("222"), 5, AuditContext{}, db.alias());
            } catch (const ReservationStopped& error) {
                message = error.message();
            }
        }
        QCOMPARE(message, QStringLiteral("A consulta não foi enviada ao bureau: o módulo está sendo encerrado."));
        QCOMPARE(count(db.alias(), QStringLiteral("select count(*) from tbl_log_auditoria")), 0);

        holder.Release();
        const ScopedEnvironment shortWait("SCPC_RESERVATION_WAIT_SECONDS", "5");
        QVERIFY(ReserveOrRefuse(prefixFor(QStringLiteral("529.982.247-25")), QStringLiteral("Via:XML|"),
                                QStringLiteral("F"), QStringLiteral("222"), 5, AuditContext{}, db.alias())
                    .Reserved());
    }

    // Another station's consultation of the document still waiting for its answer refuses this one with
    // the time left before its channel's wait is over.
    void aPendingConsultationTellsTheTimeLeft_data() {
        QTest::addColumn<QString>("via");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<int>("leastLeft");
        QTest::addColumn<int>("mostLeft");
        // XML waits 120 s at most, the socket 270 s; the entry's age grows a little while the test runs.
        QTest::newRow("xml, sent 30 s ago") << "Via:XML|" << 30 << 80 << 90;
        QTest::newRow("socket, sent 200 s ago") << "Via:Sock|" << 200 << 60 << 70;
    }
    void aPendingConsultationTellsTheTimeLeft() {
        QFETCH(QString, via);
        QFETCH(int, ageSeconds);
        QFETCH(int, leastLeft);
        QFETCH(int, mostLeft);
        TestDb db;
        const QString prefix = prefixFor(QStringLiteral("529.982.247-25"));
        {
            auto connection = TConnection::CreateConnection(db.alias());
            connection->Execute(QStringLiteral("insert into tbl_log_auditoria (id_log, operacao, dados, dh_acao) "
                                               "values (1, 'O', :dados, dateadd(:age second to current_timestamp))"),
                                {{QStringLiteral("dados"), prefix + QStringLiteral("Resultado:Enviada|") + via},
                                 {QStringLiteral("age"), -ageSeconds}});
        }
        const ReservationOutcome outcome =
            ReserveOrRefuse(prefix, via, QStringLiteral("F"), QStringLiteral("222"), 5, AuditContext{}, db.alias());
        QCOMPARE(outcome.Verdict, RepeatVerdict::Pending);
        QVERIFY2(outcome.PendingSecondsLeft >= leastLeft && outcome.PendingSecondsLeft <= mostLeft,
                 qPrintable(QString::number(outcome.PendingSecondsLeft)));
        QCOMPARE(count(db.alias(), QStringLiteral("select count(*) from tbl_log_auditoria")), 1);
    }

    // Nothing may leave without its entry: a database that cannot take it stops the consultation.
    void databaseFailureRaises() {
        TestDb db;
        WriteConnectionFile(db.alias(), QString(), db.dir() + QStringLiteral("/nao-existe.fdb"));
        try {
            ReserveOrRefuse(prefixFor(QStringLiteral("529.982.247-25")), QStringLiteral("Via:XML|"),
                            QStringLiteral("F"), QStringLiteral("222"), 5, AuditContext{}, db.alias());
            QFAIL("the reservation went on without its entry");
        } catch (const ScpcError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Não foi possível registrar a consulta")),
                     qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestReservation)
#include "tst_reservation.moc"
