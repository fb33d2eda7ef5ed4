// The module as the host starts it: a real process, its single-instance lock, its refusals.
#include "harness/BureauSandbox.h"
#include "harness/TestDb.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <pthread.h>

using namespace scpc::harness;

namespace {

const QString kRefusal =
    QStringLiteral("Este executável só pode ser chamado de dentro do sistema Tavrino, execução Interrompida!!!");
const QString kSecond = QStringLiteral("O Sistema Tavrino - Consulta SCPC, está aberto em outra chamada!!!");

// Runs the module with its start-up messages written to a file instead of a message box.
class Module {
public:
    // messageBox: start-up messages in a real (offscreen) message box, as the operator sees them.
    Module(const QString& workDir, const QString& runtimeDir, bool messageBox = false)
        : m_messages(workDir + QStringLiteral("/mensagens.txt")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        if (messageBox)
            env.remove(QStringLiteral("SCPC_STARTUP_MESSAGE_FILE"));
        else
            env.insert(QStringLiteral("SCPC_STARTUP_MESSAGE_FILE"), m_messages);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(workDir);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    void start(const QStringList& args) {
        QFile::remove(m_messages);
        m_process.start(QStringLiteral(SCPC_BINARY_DIR "/ConsultaSCPC"), args);
        QVERIFY(m_process.waitForStarted());
    }
    // The same with the process's address space limited (util-linux's prlimit runs it in its place).
    void startWithAddressSpace(qint64 bytes, const QStringList& args) {
        QFile::remove(m_messages);
        m_process.start(QStringLiteral("prlimit"), QStringList{QStringLiteral("--as=%1").arg(bytes), QStringLiteral("--"),
                                                               QStringLiteral(SCPC_BINARY_DIR "/ConsultaSCPC")} +
                                                       args);
        QVERIFY(m_process.waitForStarted());
    }
    int finish() {
        if (!m_process.waitForFinished(60000))
            return -999;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -998;
    }
    QString messages() const {
        QFile f(m_messages);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
    QProcess& process() { return m_process; }

private:
    QString m_messages;
    QProcess m_process;
};

// Room for the module's own work (it runs from about 500 MB of address space on), far less than an
// answer of hundreds of MB would take: without the answer's limit, a 13 MB answer already ended the
// module at 700 to 900 MB.
constexpr qint64 kModuleAddressSpace = qint64(800) << 20;

bool hasLock(const QString& runtimeDir) {
    return !QDir(runtimeDir).entryList({QStringLiteral("*.lock")}, QDir::Files).isEmpty();
}

QString processedMark(const TestDb& db) {
    return db.scalar(QStringLiteral("select str_processado from tbl_retornoconsultasserasa where n_id_consulta = 1"))
        .toString();
}

} // namespace

class TestProcess : public QObject {
    Q_OBJECT
private slots:
    void refusalsEndWithAMessage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no arguments") << QStringList{} << kRefusal;
        QTest::newRow("unknown operator") << QStringList{"1", "404", "TESTE", "", "Consulta", "1"} << kRefusal;
        QTest::newRow("operator not a number")
            << QStringList{"1", "x5", "TESTE", "", "Consulta", "1"} << "'x5' não é um valor inteiro válido";
        QTest::newRow("database missing")
            << QStringList{"1", "5", "SEMBANCO", "", "Consulta", "1"} << "Não foi possível conectar ao banco de dados";
    }
    void refusalsEndWithAMessage() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        TestDb db;
        QTemporaryDir runtime;
        // An alias whose file names a database that is not there.
        WriteConnectionFile(QStringLiteral("SEMBANCO"), QString(), db.dir() + QStringLiteral("/nada.fdb"));
        Module module(db.dir(), runtime.path());
        module.start(args);
        QVERIFY(module.finish() > 0);
        QVERIFY2(module.messages().startsWith(message), qPrintable(module.messages()));
    }

    // The version for the store's IT: printed with the commit, while another instance runs, with no
    // display to open a window on (a window would fail to start there) and no lock taken.
    void versionOpensNothing() {
        TestDb db;
        QTemporaryDir runtime;
        Module running(db.dir(), runtime.path());
        running.start({"1", "5", db.alias(), "52998224725", "Consulta", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(runtime.path()).entryList({QStringLiteral("*.lock")}, QDir::Files).isEmpty(),
                                 30000);

        QTemporaryDir otherRuntime;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime.path());
        QProcess version;
        version.setProcessEnvironment(env);
        for (const QString& runtimeDir : {otherRuntime.path(), runtime.path()}) {
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
            version.setProcessEnvironment(env);
            version.start(QStringLiteral(SCPC_BINARY_DIR "/ConsultaSCPC"), {QStringLiteral("--version")});
            QVERIFY(version.waitForFinished(30000));
            QCOMPARE(version.exitStatus(), QProcess::NormalExit);
            QCOMPARE(version.exitCode(), 0);
            const QString out = QString::fromUtf8(version.readAllStandardOutput());
            QVERIFY2(QRegularExpression(QStringLiteral("^ConsultaSCPC \\d+\\.\\d+\\.\\d+ \\(commit ([0-9a-f]{7,}(\\+alterado)?|desconhecido)\\)\\n$"))
                         .match(out)
                         .hasMatch(),
                     qPrintable(out));
        }
        QVERIFY(QDir(otherRuntime.path()).entryList({QStringLiteral("*.lock")}, QDir::Files).isEmpty());
        QCOMPARE(running.process().state(), QProcess::Running);
        running.process().terminate();
        running.finish();
    }

    void oneInstancePerUser() {
        TestDb db;
        QTemporaryDir runtime;
        Module first(db.dir(), runtime.path());
        first.start({"1", "5", db.alias(), "52998224725", "Consulta", "1"});
        // The first instance holds its lock as soon as it runs.
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(runtime.path()).entryList({QStringLiteral("*.lock")}, QDir::Files).isEmpty(),
                                 30000);

        QTemporaryDir otherDir;
        Module second(otherDir.path(), runtime.path());
        second.start({"1", "5", db.alias(), "", "Consulta", "1"});
        QVERIFY(second.finish() > 0);
        QCOMPARE(second.messages(), kSecond);
        QCOMPARE(first.process().state(), QProcess::Running);

        // A lock left behind by a killed instance does not block the next start.
        ::kill(static_cast<pid_t>(first.process().processId()), SIGKILL);
        first.finish();
        Module third(otherDir.path(), runtime.path());
        third.start({});
        QVERIFY(third.finish() > 0);
        QCOMPARE(third.messages(), kRefusal);
    }

    // The host ending the run, the user's session ending, `timeout`, `kill`, Ctrl+C: the module closes
    // the normal way, with the embedded engine attached (it brings a SIGTERM handler of its own).
    void signalsCloseTheModuleNormally_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("mark");
        QTest::newRow("hang-up, window up") << int(SIGHUP) << "window" << 0 << "S";
        QTest::newRow("SIGTERM, window up") << int(SIGTERM) << "window" << 0 << "S";
        QTest::newRow("SIGINT, window up") << int(SIGINT) << "window" << 0 << "S";
        // Sent while the module cannot take it yet (held back by the mask it inherits, as a signal in
        // the first milliseconds is): it waits until the window can close.
        QTest::newRow("hang-up before the handler exists") << int(SIGHUP) << "early" << 0 << "S";
        QTest::newRow("SIGTERM before the handler exists") << int(SIGTERM) << "early" << 0 << "S";
        // A refused start after the database was attached: the message box goes, the start-up ends.
        QTest::newRow("SIGTERM, start-up message box") << int(SIGTERM) << "box" << 1 << "N";
        QTest::newRow("hang-up, start-up message box") << int(SIGHUP) << "box" << 1 << "N";
    }
    void signalsCloseTheModuleNormally() {
        QFETCH(int, signal);
        QFETCH(QString, situation);
        TestDb db;
        QTemporaryDir runtime;
        Module module(db.dir(), runtime.path(), situation == u"box");
        const QStringList args{"1", situation == u"box" ? "404" : "5", db.alias(), "", "Consulta", "1"};
        if (situation == u"early") {
            sigset_t held;
            sigemptyset(&held);
            sigaddset(&held, signal);
            sigset_t previous;
            pthread_sigmask(SIG_BLOCK, &held, &previous);
            module.start(args);
            ::kill(static_cast<pid_t>(module.process().processId()), signal);
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        } else {
            module.start(args);
            QTRY_VERIFY_WITH_TIMEOUT(hasLock(runtime.path()), 30000);
            // Give the window (or the box) time to come up. This cannot race: the module holds the signals
            // from its first instruction, so a signal that comes sooner waits for the window anyway, and
            // the outcome is the same either way.
            QTest::qWait(1500);
            ::kill(static_cast<pid_t>(module.process().processId()), signal);
        }
        QTEST(module.finish(), "exitCode");
        QCOMPARE(module.messages(), QString());
        QTEST(processedMark(db), "mark");
        QVERIFY(!hasLock(runtime.path()));
    }

    // However early the signal comes, the module closes the normal way: in the dynamic loader, before
    // main() runs, while the embedded engine attaches (it brings a SIGTERM handler of its own), while the window is built.
    void signalAtAnyMomentOfStartUp_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("delayMs");
        for (const int delay : {10, 25, 50, 100, 150, 200, 250, 300, 400, 600, 900})
            QTest::addRow("SIGTERM after %d ms", delay) << int(SIGTERM) << delay;
        for (const int delay : {10, 150, 300})
            QTest::addRow("SIGINT after %d ms", delay) << int(SIGINT) << delay;
        QTest::addRow("hang-up after 200 ms") << int(SIGHUP) << 200;
    }
    void signalAtAnyMomentOfStartUp() {
        QFETCH(int, signal);
        QFETCH(int, delayMs);
        TestDb db;
        QTemporaryDir runtime;
        Module module(db.dir(), runtime.path());
        module.start({"1", "5", db.alias(), "52998224725", "Consulta", "1"});
        QTest::qSleep(delayMs);
        ::kill(static_cast<pid_t>(module.process().processId()), signal);
        QCOMPARE(module.finish(), 0);
        QCOMPARE(module.messages(), QString());
        QCOMPARE(processedMark(db), QStringLiteral("S"));
        QVERIFY(!hasLock(runtime.path()));
    }

    // The window closes at once and the process follows it, instead of waiting (at full CPU) for the
    // bureau's answer that nobody will read.
    void signalDuringASocketExchangeEndsTheModule() {
        TestDb db;
        QTemporaryDir runtime;
        BureauSandbox sandbox;
        sandbox.PointSocket(db);
        sandbox.SetFaults({QStringLiteral("tcp-slow=50")});
        // The persons' list opens on the socket type 240, which asks for nothing more.
        db.exec(QStringLiteral("update tbl_tarifa_consulta_scpc set str_padrao = case when str_codigo_scpc = '240' "
                               "then 'S' else 'N' end where str_fisico_juridico = 'F'"));
        Module module(db.dir(), runtime.path());
        QProcessEnvironment env = module.process().processEnvironment();
        env.insert(QStringLiteral("SCPC_DEMO_DECISION"), QStringLiteral("L"));
        module.process().setProcessEnvironment(env);
        module.start({"1", "5", db.alias(), "52998224725", "Consulta", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(!sandbox.Requests().isEmpty(), 30000);

        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(module.process().processId()), SIGTERM);
        QVERIFY(module.process().waitForFinished(20000));
        // The bureau would have answered after 50 s.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(module.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(processedMark(db), QStringLiteral("S"));
        QVERIFY(db.scalar(QStringLiteral("select str_definicao from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                    .isNull());
    }

    // The whole module on a station short of memory (its address space limited): an answer too large to
    // hold ends the consultation with a message, never the module, and leaving marks the row.
    void largeAnswerUnderAMemoryLimit_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("answerLimitMb"); // empty: the default
        QTest::addColumn<QString>("told");
        const QString answer = QStringLiteral("A resposta do serviço de consulta XML em '%1' ");
        QTest::newRow("announced 40 MB") << QStringLiteral("big=%1").arg(40 << 20) << QString()
                                         << answer + QStringLiteral("tem 40,0 MB");
        QTest::newRow("never ends") << "endless" << QString() << answer + QStringLiteral("passou de 32 MB");
        // With the answer's limit out of reach, memory runs out while it is read: still a message.
        QTest::newRow("never ends, memory runs out first")
            << "endless" << "4096" << QStringLiteral("A memória do computador acabou");
    }
    void largeAnswerUnderAMemoryLimit() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves far more address space than any limit that means something here");
#endif
        QFETCH(QString, fault);
        QFETCH(QString, answerLimitMb);
        QFETCH(QString, told);
        TestDb db;
        QTemporaryDir runtime;
        BureauSandbox sandbox;
        sandbox.PointXmlAddress(db);
        sandbox.SetFaults({fault});
        Module module(db.dir(), runtime.path());
        QProcessEnvironment env = module.process().processEnvironment();
        // The demo player clicks "Consultar", acknowledges the alert, says what it read and leaves.
        env.insert(QStringLiteral("SCPC_DEMO_DECISION"), QStringLiteral("L"));
        if (!answerLimitMb.isEmpty())
            env.insert(QStringLiteral("SCPC_XML_MAX_ANSWER_MB"), answerLimitMb);
        module.process().setProcessEnvironment(env);
        module.process().setProcessChannelMode(QProcess::SeparateChannels);
        module.startWithAddressSpace(kModuleAddressSpace, {"1", "5", db.alias(), "52998224725", "Consulta", "1"});
        const int exitCode = module.finish();
        const QString errors = QString::fromUtf8(module.process().readAllStandardError());
        QVERIFY2(exitCode == 0, qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral("ConsultaSCPC (demo): alerta: ") + told.arg(sandbox.xmlAddress())),
                 qPrintable(errors));
        QCOMPARE(processedMark(db), QStringLiteral("S"));
        QVERIFY(db.scalar(QStringLiteral("select str_definicao from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                    .isNull());
    }

    // The process holds the bureau's passwords: it leaves no core file behind.
    void noCoreFileOfTheModule() {
        TestDb db;
        QTemporaryDir runtime;
        Module module(db.dir(), runtime.path());
        module.start({"1", "5", db.alias(), "", "Consulta", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(hasLock(runtime.path()), 30000);
        QFile limits(QStringLiteral("/proc/%1/limits").arg(module.process().processId()));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(limits.readAll());
        static const QRegularExpression core(QStringLiteral("Max core file size\\s+(\\S+)\\s+(\\S+)"));
        const QRegularExpressionMatch match = core.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        QCOMPARE(match.captured(1), QStringLiteral("0"));
        QCOMPARE(match.captured(2), QStringLiteral("0"));
        ::kill(static_cast<pid_t>(module.process().processId()), SIGTERM);
        QCOMPARE(module.finish(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
