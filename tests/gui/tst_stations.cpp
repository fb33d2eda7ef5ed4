// Stations of one store consulting at the same moment: real module processes, each playing the operator
// through one consultation (SCPC_DEMO_DECISION), each with its own program folder and lock, against one
// database on the Firebird server on loopback (the test command starts one; without it these are
// skipped) and the bureau sandbox.
#include "FirebirdServer.h"
#include "ScopedEnvironment.h"
#include "harness/TypeHolder.h"
#include "dao/DAO.Connection.h"
#include "harness/BureauSandbox.h"
#include "harness/DirectSql.h"
#include "harness/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

namespace {

const QString kDocument = QStringLiteral("52998224725");

// One counter of a store: a folder with the program (the report page is written beside it), a runtime
// folder of its own (the single-instance lock is per machine) and the alias's connection file.
class Station {
public:
    Station(const QString& connectionFile, const QString& alias) {
        const QString program = m_dir.filePath(QStringLiteral("Programa"));
        QDir().mkpath(program);
        QDir().mkpath(m_dir.filePath(QStringLiteral("runtime")));
        // Qt falls back to a shared folder for a runtime folder others may enter, and the lock with it.
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (const QString& name : {QStringLiteral("ConsultaSCPC"), QStringLiteral("ConsultaSCPC.bin")}) {
            const QString source = QStringLiteral(SCPC_BINARY_DIR "/") + name;
            const QString target = program + u'/' + name;
            if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
                QFile::copy(source, target);
        }
        QFile::copy(connectionFile, m_dir.filePath(QStringLiteral("FDConnectionDefs_%1.ini").arg(alias)));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("SCPC_DEMO_DECISION"), QStringLiteral("L"));
        env.insert(QStringLiteral("SCPC_STARTUP_MESSAGE_FILE"), m_dir.filePath(QStringLiteral("mensagens.txt")));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(m_dir.path());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setProgram(program + QStringLiteral("/ConsultaSCPC"));
    }
    ~Station() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    void start(const QString& alias, const QString& document, int row) {
        m_process.setArguments({QStringLiteral("1"), QStringLiteral("5"), alias, document, QStringLiteral("Consulta"),
                                QString::number(row)});
        m_process.start();
    }
    bool finish(int ms = 90000) { return m_process.waitForFinished(ms); }
    // What the module said on its way (start-up refusals), for a failure's message.
    QString messages() const {
        QFile f(m_dir.filePath(QStringLiteral("mensagens.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
    QProcess& process() { return m_process; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Runs statements on the test database through the module's own connection handle: on the server when
// the alias points there, where the embedded engine cannot open the file meanwhile.
QVariant value(const QString& alias, const QString& sql) {
    auto connection = TConnection::CreateConnection(alias);
    const auto rows = connection->Select(sql);
    return rows.isEmpty() ? QVariant() : rows.first().value(0);
}
void exec(const QString& alias, const QString& sql) {
    auto connection = TConnection::CreateConnection(alias);
    connection->Execute(sql);
}

} // namespace

class TestStations : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_sandbox = std::make_unique<BureauSandbox>(); }
    void init() { m_sandbox->SetFaults(); }

    void overlappingStationsReachTheBureauOnce_data() {
        QTest::addColumn<int>("stations");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("slow");
        QTest::addColumn<bool>("sameDocument");
        QTest::newRow("2 stations, xml") << 2 << "222"
                                         << "" << true;
        QTest::newRow("4 stations, xml") << 4 << "222"
                                         << "" << true;
        QTest::newRow("2 stations, socket") << 2 << "205"
                                            << "" << true;
        QTest::newRow("4 stations, socket") << 4 << "205"
                                            << "" << true;
        QTest::newRow("4 stations, xml, bureau answers in 3 s") << 4 << "222"
                                                                << "3" << true;
        QTest::newRow("4 stations, socket, bureau answers in 3 s") << 4 << "205"
                                                                   << "3" << true;
        QTest::newRow("4 stations, different documents") << 4 << "222"
                                                         << "" << false;
    }
    void overlappingStationsReachTheBureauOnce() {
        QFETCH(int, stations);
        QFETCH(QString, code);
        QFETCH(QString, slow);
        QFETCH(bool, sameDocument);
        const ServerInfo server = FirebirdServer();
        if (server.host.isEmpty())
            QSKIP("no Firebird server was started for this run (the test command starts one)");
        TestDb db;
        serveFromTheServer(db);
        prepare(db, code);
        if (!slow.isEmpty())
            m_sandbox->SetFaults({QStringLiteral("slow=") + slow, QStringLiteral("tcp-slow=") + slow});
        WriteConnectionFile(db.alias(), server.host, db.databasePath(), QStringLiteral("SYSDBA"), server.password);
        const QStringList documents{kDocument, QStringLiteral("11144477735"), QStringLiteral("12345678909"),
                                    QStringLiteral("98765432100")};
        for (int i = 0; i < stations; ++i)
            exec(db.alias(), QStringLiteral("insert into tbl_retornoconsultasserasa (n_id_consulta, str_processado, "
                                            "n_codigoloja, n_codigooperador) values (%1, 'N', 1, 5)")
                                 .arg(101 + i));
        const qsizetype before = m_sandbox->Requests().size();

        std::vector<std::unique_ptr<Station>> counters;
        for (int i = 0; i < stations; ++i) {
            counters.push_back(std::make_unique<Station>(
                db.dir() + QStringLiteral("/FDConnectionDefs_%1.ini").arg(db.alias()), db.alias()));
            counters.back()->start(db.alias(), sameDocument ? kDocument : documents[i], 101 + i);
        }
        for (auto& counter : counters)
            QVERIFY2(counter->finish(), "a station did not end");

        const qsizetype requests = m_sandbox->Requests().size() - before;
        QCOMPARE(requests, sameDocument ? 1 : stations);
        QCOMPARE(value(db.alias(), QStringLiteral("select count(*) from tbl_retornoconsultasserasa where "
                                                  "n_id_consulta > 100 and str_definicao = 'L'"))
                     .toInt(),
                 sameDocument ? 1 : stations);
        // Every station's row is processed, the refused ones included.
        QCOMPARE(value(db.alias(), QStringLiteral("select count(*) from tbl_retornoconsultasserasa where "
                                                  "n_id_consulta > 100 and str_processado = 'S'"))
                     .toInt(),
                 stations);
        const int sentEntries =
            value(db.alias(), QStringLiteral("select count(*) from tbl_log_auditoria where dados like "
                                             "'%|Resultado:Enviada|%'"))
                .toInt();
        const int refusals = value(db.alias(), QStringLiteral("select count(*) from tbl_log_auditoria where dados "
                                                              "like '%|Resultado:Bloqueio por execução em sequencia|'"))
                                 .toInt();
        QCOMPARE(sentEntries, int(requests));
        QCOMPARE(refusals, sameDocument ? stations - 1 : 0);
    }

    // A station ended while the bureau still holds the answer (killed, or closed by its host): the request
    // is on the trail with no outcome, another station within the wait is refused, and after it allowed.
    void stationEndedWhileTheBureauAnswers_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("processed");
        QTest::newRow("killed") << int(SIGKILL) << "N";
        QTest::newRow("hang-up") << int(SIGHUP) << "S";
    }
    void stationEndedWhileTheBureauAnswers() {
        QFETCH(int, signal);
        QFETCH(QString, processed);
        const ServerInfo server = FirebirdServer();
        if (server.host.isEmpty())
            QSKIP("no Firebird server was started for this run (the test command starts one)");
        TestDb db;
        serveFromTheServer(db);
        prepare(db, QStringLiteral("222"));
        for (int row : {2, 3})
            db.exec(QStringLiteral("insert into tbl_retornoconsultasserasa (n_id_consulta, str_processado, "
                                   "n_codigoloja, n_codigooperador) values (%1, 'N', 1, 5)")
                        .arg(row));
        // On the server, as in a store: this process looks at the database while the stations run.
        WriteConnectionFile(db.alias(), server.host, db.databasePath(), QStringLiteral("SYSDBA"), server.password);
        const QString alias = db.alias();
        m_sandbox->SetFaults({QStringLiteral("slow=10")});
        const qsizetype before = m_sandbox->Requests().size();
        const QString connectionFile = db.dir() + QStringLiteral("/FDConnectionDefs_%1.ini").arg(db.alias());
        {
            Station first(connectionFile, db.alias());
            first.start(db.alias(), kDocument, 1);
            QTRY_VERIFY_WITH_TIMEOUT(m_sandbox->Requests().size() == before + 1, 60000);
            ::kill(static_cast<pid_t>(first.process().processId()), signal);
            QVERIFY(first.finish(30000));
        }
        const QString prefix = QStringLiteral("CPF/CNPJ:529.982.247-25|Consulta:222 - Localização e Cadastro|");
        QCOMPARE(value(alias, QStringLiteral("select list(dados, '#') from tbl_log_auditoria")).toString(),
                 prefix + QStringLiteral("Resultado:Enviada|Via:XML|"));
        QCOMPARE(value(alias,
                       QStringLiteral("select str_processado from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                     .toString(),
                 processed);

        // The next station within the wait is refused as a repeat; nothing more reaches the bureau.
        m_sandbox->SetFaults();
        {
            Station second(connectionFile, db.alias());
            second.start(db.alias(), kDocument, 2);
            QVERIFY(second.finish());
        }
        QCOMPARE(m_sandbox->Requests().size(), before + 1);
        QCOMPARE(value(alias, QStringLiteral("select count(*) from tbl_log_auditoria where dados = '%1'")
                                  .arg(prefix + QStringLiteral("Resultado:Bloqueio por execução em sequencia|")))
                     .toInt(),
                 1);

        // Once the channel's wait (120 s for XML) has passed, the consultation goes.
        exec(alias, QStringLiteral("update tbl_log_auditoria set dh_acao = dateadd(-121 second to dh_acao)"));
        {
            Station third(connectionFile, db.alias());
            third.start(db.alias(), kDocument, 3);
            QVERIFY(third.finish());
            QVERIFY2(
                m_sandbox->Requests().size() == before + 2,
                qPrintable(value(alias, QStringLiteral("select list(dados, ' # ') from tbl_log_auditoria")).toString() +
                           QStringLiteral(" / ") + third.messages()));
        }
        QCOMPARE(
            value(alias, QStringLiteral("select str_definicao from tbl_retornoconsultasserasa where n_id_consulta = 3"))
                .toString(),
            QStringLiteral("L"));
    }

    // A station hung up by its host while it waits for a type another station holds (frozen in the middle
    // of its reservation): it ends then, not when the holder lets go (the wait allowed is far longer than
    // the test's), and nothing reaches the bureau or the audit log; its row is marked processed.
    void hungUpWhileWaitingForAHeldTypeSendsNothing() {
        const ServerInfo server = FirebirdServer();
        if (server.host.isEmpty())
            QSKIP("no Firebird server was started for this run (the test command starts one)");
        TestDb db;
        serveFromTheServer(db);
        prepare(db, QStringLiteral("222"));
        WriteConnectionFile(db.alias(), server.host, db.databasePath(), QStringLiteral("SYSDBA"), server.password);
        const QString alias = db.alias();
        const ScopedEnvironment longWait("SCPC_RESERVATION_WAIT_SECONDS", "600");
        TypeHolder holder(alias, QStringLiteral("F"), QStringLiteral("222"));
        QVERIFY(holder.Holding());
        const qsizetype before = m_sandbox->Requests().size();
        {
            Station station(db.dir() + QStringLiteral("/FDConnectionDefs_%1.ini").arg(alias), alias);
            station.start(alias, kDocument, 1);
            // Its reservation's lock statement is running on the server: waiting for the holder.
            QTRY_VERIFY_WITH_TIMEOUT(
                value(alias, QStringLiteral("select count(*) from mon$statements where mon$state = 1 and "
                                            "mon$attachment_id <> current_connection and mon$sql_text containing "
                                            "'with lock'"))
                        .toInt() == 1,
                60000);
            ::kill(static_cast<pid_t>(station.process().processId()), SIGHUP);
            QVERIFY2(station.finish(30000), "the station did not end while it waited for the type");
        }
        QCOMPARE(m_sandbox->Requests().size(), before);
        QCOMPARE(value(alias, QStringLiteral("select count(*) from tbl_log_auditoria")).toInt(), 0);
        QCOMPARE(value(alias,
                       QStringLiteral("select str_processado from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                     .toString(),
                 QStringLiteral("S"));
    }

private:
    // The server opens the file; the watchdog's own look through the embedded engine would take it away
    // from the server for a moment, so it stays out of the way (the test's waits are bounded anyway).
    static void serveFromTheServer(TestDb& db) { db.setStatementLimit(24 * 3600); }

    // The sandbox's addresses, the type the list starts on, and this machine as a registered terminal.
    void prepare(const TestDb& db, const QString& code) {
        m_sandbox->PointXmlAddress(db);
        m_sandbox->PointSocket(db);
        db.exec(QStringLiteral("update tbl_tarifa_consulta_scpc set str_padrao = case when str_codigo_scpc = '%1' "
                               "then 'S' else 'N' end where str_fisico_juridico = 'F'")
                    .arg(code));
    }

    std::unique_ptr<BureauSandbox> m_sandbox;
};

QTEST_MAIN(TestStations)
#include "tst_stations.moc"
