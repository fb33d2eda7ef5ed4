// The module as the host starts it: a real process, its single-instance lock, its refusals.
#include "TestDb.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace scpc::test;

namespace {

const QString kRefusal =
    QStringLiteral("Este executável só pode ser chamado de dentro do sistema Tavrino, execução Interrompida!!!");
const QString kSecond = QStringLiteral("O Sistema Tavrino - Consulta SCPC, está aberto em outra chamada!!!");

// Runs the module with its start-up messages written to a file instead of a message box.
class Module {
public:
    Module(const QString& workDir, const QString& runtimeDir) : m_messages(workDir + QStringLiteral("/mensagens.txt")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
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

    void hangUpClosesTheWindowNormally() {
        TestDb db;
        QTemporaryDir runtime;
        Module module(db.dir(), runtime.path());
        module.start({"1", "5", db.alias(), "", "Consulta", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(runtime.path()).entryList({QStringLiteral("*.lock")}, QDir::Files).isEmpty(),
                                 30000);
        ::kill(static_cast<pid_t>(module.process().processId()), SIGHUP);
        const int code = module.finish();
        QCOMPARE(module.messages(), QString());
        QCOMPARE(code, 0);
        // Closed the normal way: the host's row carries the processed mark.
        QCOMPARE(
            db.scalar(QStringLiteral("select str_processado from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                .toString(),
            QStringLiteral("S"));
    }
};

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
