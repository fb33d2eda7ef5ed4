// The health check: every check passes on a store that is set up (embedded database or server, the
// sandbox as the bureau), each fault is named with what to do, nothing is sent to the bureau, no
// password is printed, and the program runs it without a display.
#include "FirebirdServer.h"
#include "LoopbackProxy.h"

#include "controller/FormatSettings.h"
#include "controller/Platform.h"
#include "harness/BureauSandbox.h"
#include "harness/TestDb.h"
#include "workflow/Diagnostico.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QTextStream>

using namespace scpc;
using namespace scpc::harness;

namespace {

const QStringList kSecrets = {QStringLiteral("XmlSenha#1391"), QStringLiteral("TAV2024"),
                              QStringLiteral("segredo-do-banco")};

quint16 ClosedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

struct Outcome {
    int code = -1;
    QString text;
};

Outcome Run(const QString& alias) {
    Outcome o;
    QTextStream out(&o.text);
    o.code = RunDiagnostico({alias}, out);
    return o;
}

DiagnosticCheck Find(const QList<DiagnosticCheck>& checks, const QString& namePart) {
    for (const DiagnosticCheck& check : checks)
        if (check.Name.contains(namePart))
            return check;
    return {};
}

} // namespace

class TestDiagnostico : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void everyCheckPasses_data();
    void everyCheckPasses();
    void eachFaultIsNamed_data();
    void eachFaultIsNamed();
    void indexesAreFoundByTableAndColumn_data();
    void indexesAreFoundByTableAndColumn();
    void missingConnectionFileIsNotCreated();
    void serverThatNeverAnswersFailsWithinTheWait();
    void programRunsWithoutDisplay();

private:
    QTemporaryDir m_root;
    QString m_programDir;
    std::unique_ptr<ScopedProgramDirectory> m_programDirSeam;
    std::unique_ptr<BureauSandbox> m_sandbox;
    std::unique_ptr<TestDb> m_db;
};

void TestDiagnostico::initTestCase() {
    // The program's folder with the logos beside it, as installed.
    m_programDir = m_root.filePath(QStringLiteral("Programa"));
    QVERIFY(QDir().mkpath(m_programDir));
    QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("BANCO DE DADOS/Logos"))));
    m_programDirSeam = std::make_unique<ScopedProgramDirectory>(m_programDir);
    m_sandbox = std::make_unique<BureauSandbox>();
}

void TestDiagnostico::init() {
    m_sandbox->SetFaults();
    m_db.reset();
    m_db = std::make_unique<TestDb>();
    m_sandbox->PointXmlAddress(*m_db);
    m_sandbox->PointSocket(*m_db);
}

void TestDiagnostico::everyCheckPasses_data() {
    QTest::addColumn<bool>("server");
    QTest::newRow("embedded") << false;
    QTest::newRow("server") << true;
}

void TestDiagnostico::everyCheckPasses() {
    QFETCH(bool, server);
    if (server) {
        const test::ServerInfo info = test::FirebirdServer();
        if (info.host.isEmpty())
            QSKIP("no Firebird server was started for this run (the test command starts one)");
        WriteConnectionFile(m_db->alias(), info.host, m_db->databasePath(), QStringLiteral("SYSDBA"), info.password);
    } else {
        WriteConnectionFile(m_db->alias(), QString(), m_db->databasePath(), QStringLiteral("SYSDBA"),
                            QStringLiteral("segredo-do-banco"));
    }
    const qsizetype requests = m_sandbox->Requests().size();

    const Outcome o = Run(m_db->alias());

    QVERIFY2(o.code == 0, qPrintable(o.text));
    const QStringList lines = o.text.split(u'\n', Qt::SkipEmptyParts);
    // Nine checks, the nine indexes and the closing line.
    QCOMPARE(lines.size(), 19);
    for (qsizetype i = 0; i < 18; ++i)
        QVERIFY2(lines[i].startsWith(QStringLiteral("OK - ")), qPrintable(lines[i]));
    QVERIFY(o.text.contains(server ? QStringLiteral("servidor ") : QStringLiteral("banco local, sem servidor")));
    // Connected to, never asked: the bureau logged no request.
    QCOMPARE(m_sandbox->Requests().size(), requests);
    for (const QString& secret : kSecrets)
        QVERIFY(!o.text.contains(secret));
}

void TestDiagnostico::eachFaultIsNamed_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("detail");
    QTest::newRow("missing connection file") << "no-file" << "Arquivo de conexão" << "não encontrado na pasta";
    QTest::newRow("connection file without database") << "no-database-key" << "Arquivo de conexão" << "chave Database";
    QTest::newRow("database that does not exist") << "bad-db" << "Banco de dados" << "Verifique se o servidor do banco de dados";
    QTest::newRow("server refusing the account") << "server-password" << "Banco de dados" << "User_Name, Password";
    QTest::newRow("database of another system") << "missing-table" << "Banco de dados" << "TBL_BANCOS";
    QTest::newRow("1077 missing") << "1077=" << "Configuração 1077" << "vazia. Avise o suporte";
    QTest::newRow("1077 blank") << "1077= " << "Configuração 1077" << "vazia. Avise o suporte";
    QTest::newRow("1077 malformed") << "1077=servidor do scpc" << "Configuração 1077" << "não é um endereço http";
    // The printed line shows where the address points, never the user information or the query.
    QTest::newRow("1077 invalid, with secrets") << "1077=http://loja:SenhaNaUrl@127.0.0.1:99999/x?senha=SenhaNaUrl"
                                                << "Configuração 1077" << "'http://***@127.0.0.1:99999/x?***'";
    QTest::newRow("1077 other scheme") << "1077=ftp://127.0.0.1/x" << "Configuração 1077" << "não é um endereço http";
    QTest::newRow("128 empty") << "128=" << "Configuração 128" << "vazia";
    QTest::newRow("128 with a blank inside") << "128=127.0.0.1 x" << "Configuração 128" << "não é um nome de servidor";
    QTest::newRow("129 empty") << "129=" << "Configuração 129" << "vazia";
    QTest::newRow("129 not a number") << "129=porta" << "Configuração 129" << "não é um número de porta";
    QTest::newRow("129 out of range") << "129=70000" << "Configuração 129" << "não é um número de porta";
    QTest::newRow("XML port with nothing listening") << "xml-closed" << "serviço XML" << "não aceitou a conexão";
    QTest::newRow("https where no TLS is spoken") << "xml-https" << "serviço XML" << "Verifique a conexão com a internet";
    QTest::newRow("socket port with nothing listening") << "socket-closed" << "serviço por socket"
                                                        << "não aceitou a conexão";
    QTest::newRow("missing logo folder") << "no-logos" << "Pasta de logotipos" << "não encontrada";
}

void TestDiagnostico::eachFaultIsNamed() {
    QFETCH(QString, fault);
    QFETCH(QString, check);
    QFETCH(QString, detail);
    const QString logos = m_root.filePath(QStringLiteral("BANCO DE DADOS/Logos"));
    const QString connectionFile = QDir(m_db->dir()).filePath(QStringLiteral("FDConnectionDefs_TESTE.ini"));
    if (fault == u"no-file") {
        QVERIFY(QFile::remove(connectionFile));
    } else if (fault == u"no-database-key") {
        WriteConnectionFile(m_db->alias(), QString(), QString());
    } else if (fault == u"bad-db") {
        WriteConnectionFile(m_db->alias(), QString(), m_db->dir() + QStringLiteral("/nao-existe.fdb"),
                            QStringLiteral("SYSDBA"), QStringLiteral("segredo-do-banco"));
    } else if (fault == u"server-password") {
        const test::ServerInfo info = test::FirebirdServer();
        if (info.host.isEmpty())
            QSKIP("no Firebird server was started for this run (the test command starts one)");
        WriteConnectionFile(m_db->alias(), info.host, m_db->databasePath(), QStringLiteral("SYSDBA"),
                            QStringLiteral("segredo-do-banco"));
    } else if (fault == u"missing-table") {
        m_db->exec(QStringLiteral("drop table TBL_BANCOS"));
    } else if (fault.contains(u'=')) {
        const int code = fault.section(u'=', 0, 0).toInt();
        const QString value = fault.section(u'=', 1);
        if (value.isEmpty())
            RemoveConfig(*m_db, code);
        else
            SetConfigText(*m_db, code, value);
    } else if (fault == u"xml-closed") {
        SetConfigText(*m_db, 1077, QStringLiteral("http://127.0.0.1:%1/spcaxml").arg(ClosedPort()));
    } else if (fault == u"xml-https") {
        SetConfigText(*m_db, 1077, QStringLiteral("https://127.0.0.1:%1/spcaxml").arg(m_sandbox->port(QStringLiteral("http"))));
    } else if (fault == u"socket-closed") {
        SetConfigText(*m_db, 129, QString::number(ClosedPort()));
    } else if (fault == u"no-logos") {
        QVERIFY(QDir(logos).removeRecursively());
    }

    const QList<DiagnosticCheck> checks = Diagnosticar(m_db->alias(), 3000);
    const Outcome o = Run(m_db->alias());
    if (fault == u"no-logos")
        QVERIFY(QDir().mkpath(logos));

    const DiagnosticCheck found = Find(checks, check);
    QVERIFY2(found.Outcome == CheckOutcome::Failed, qPrintable(o.text));
    QVERIFY2(found.Detail.contains(detail), qPrintable(found.Detail));
    QVERIFY(o.code != 0);
    QVERIFY(o.text.contains(QStringLiteral("FALHA - ") + found.Name));
    QVERIFY(!o.text.contains(QStringLiteral("SenhaNaUrl")));
    // Every other check either passed or was left for after the fix; one fault, one failure.
    for (const DiagnosticCheck& other : checks)
        if (other.Name != found.Name)
            QVERIFY2(other.Outcome != CheckOutcome::Failed, qPrintable(DiagnosticLine(other)));
    for (const QString& secret : kSecrets)
        QVERIFY(!o.text.contains(secret));
    QCOMPARE(m_sandbox->Requests().size(), 0);
}

void TestDiagnostico::indexesAreFoundByTableAndColumn_data() {
    QTest::addColumn<QStringList>("ddl");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("check");
    // Empty: the check fails naming this cost; else it passes naming this index.
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("index");

    const QString audit = QStringLiteral("TBL_LOG_AUDITORIA.DH_ACAO");
    const QString repeat = QStringLiteral("a verificação de repetição lê todo o log de auditoria");
    QTest::newRow("audit log's date index dropped")
        << QStringList{"drop index IDX_LOG_AUDITORIA_DH_ACAO"} << "TBL_LOG_AUDITORIA" << audit << repeat << "";
    QTest::newRow("audit log's date index inactive")
        << QStringList{"alter index IDX_LOG_AUDITORIA_DH_ACAO inactive"} << "TBL_LOG_AUDITORIA" << audit << repeat
        << "";
    QTest::newRow("date only second in an index")
        << QStringList{"drop index IDX_LOG_AUDITORIA_DH_ACAO",
                       "create index LOG_OPERACAO_DATA on TBL_LOG_AUDITORIA (OPERACAO, DH_ACAO)"}
        << "TBL_LOG_AUDITORIA" << audit << repeat << "";
    QTest::newRow("date index under the host's own name")
        << QStringList{"drop index IDX_LOG_AUDITORIA_DH_ACAO", "create index LOG_QUANDO on TBL_LOG_AUDITORIA (DH_ACAO)"}
        << "TBL_LOG_AUDITORIA" << audit << "" << "LOG_QUANDO";
    QTest::newRow("persons' key dropped")
        << QStringList{"alter table TBL_CLIENTEFISICO drop constraint PK_TBL_CLIENTEFISICO"} << "TBL_CLIENTEFISICO"
        << "TBL_CLIENTEFISICO.STR_CIC" << "a busca do cliente lê todo o cadastro de pessoas físicas" << "";
    QTest::newRow("persons' key led by the CPF in a wider index")
        << QStringList{"alter table TBL_CLIENTEFISICO drop constraint PK_TBL_CLIENTEFISICO",
                       "create index CLIENTES_PF_CPF_NOME on TBL_CLIENTEFISICO (STR_CIC, STR_NOME)"}
        << "TBL_CLIENTEFISICO" << "TBL_CLIENTEFISICO.STR_CIC" << "" << "CLIENTES_PF_CPF_NOME";
    QTest::newRow("companies' key dropped")
        << QStringList{"alter table TBL_CLIENTEJURIDICO drop constraint PK_TBL_CLIENTEJURIDICO"}
        << "TBL_CLIENTEJURIDICO" << "TBL_CLIENTEJURIDICO.STR_CNPJ"
        << "a busca do cliente lê todo o cadastro de pessoas jurídicas" << "";
    QTest::newRow("consultation rows' key dropped")
        << QStringList{"alter table TBL_RETORNOCONSULTASSERASA drop constraint PK_TBL_RETORNOCONSULTASSERASA"}
        << "TBL_RETORNOCONSULTASSERASA" << "TBL_RETORNOCONSULTASSERASA.N_ID_CONSULTA"
        << "a gravação da decisão e o fechamento do módulo leem todas as linhas de consulta" << "";
    QTest::newRow("stored consultations' key dropped")
        << QStringList{"alter table TBL_HISTORICOCONSULTASSERASA drop constraint PK_TBL_HISTORICOCONSULTASSER"}
        << "TBL_HISTORICOCONSULTASSERASA" << "TBL_HISTORICOCONSULTASSERASA.N_CODIGOCONSULTA"
        << "o modo Resultado lê todas as consultas guardadas" << "";
    QTest::newRow("customers' key dropped")
        << QStringList{"alter table TBL_CLIENTE drop constraint PK_TBL_CLIENTE"} << "TBL_CLIENTE"
        << "TBL_CLIENTE.STR_CODIGOCLIENTE" << "o modo Resultado lê todo o cadastro de clientes" << "";
    QTest::newRow("persons' customer code dropped")
        << QStringList{"alter table TBL_CLIENTEFISICO drop constraint UNQ_CLIENTEFISICO_CLIENTE"}
        << "TBL_CLIENTEFISICO" << "TBL_CLIENTEFISICO.STR_CODIGOCLIENTE"
        << "o modo Resultado lê todo o cadastro de pessoas físicas" << "";
    QTest::newRow("companies' customer code dropped")
        << QStringList{"alter table TBL_CLIENTEJURIDICO drop constraint UNQ_CLIENTEJURIDICO_CLIENTE"}
        << "TBL_CLIENTEJURIDICO" << "TBL_CLIENTEJURIDICO.STR_CODIGOCLIENTE"
        << "o modo Resultado lê todo o cadastro de pessoas jurídicas" << "";
    QTest::newRow("operation history's index dropped")
        << QStringList{"drop index IDX_HISTORICO_OPERACAO"} << "TBL_HISTORICO" << "TBL_HISTORICO:"
        << "lê todo o histórico de operações" << "";
    QTest::newRow("operation history by terminal alone")
        << QStringList{"drop index IDX_HISTORICO_OPERACAO",
                       "create index HISTORICO_TERMINAL on TBL_HISTORICO (N_CODIGOTERMINAL)"}
        << "TBL_HISTORICO" << "TBL_HISTORICO:" << "" << "HISTORICO_TERMINAL";
}

void TestDiagnostico::indexesAreFoundByTableAndColumn() {
    QFETCH(QStringList, ddl);
    QFETCH(QString, table);
    QFETCH(QString, check);
    QFETCH(QString, cost);
    QFETCH(QString, index);
    for (const QString& statement : ddl)
        m_db->exec(statement);
    const qlonglong rows = m_db->scalar(QStringLiteral("select count(*) from ") + table).toLongLong();

    const QList<DiagnosticCheck> checks = Diagnosticar(m_db->alias(), 3000);

    const DiagnosticCheck found = Find(checks, check);
    QVERIFY2(!found.Name.isEmpty(), qPrintable(check));
    if (cost.isEmpty()) {
        QVERIFY2(found.Outcome == CheckOutcome::Ok, qPrintable(DiagnosticLine(found)));
        QCOMPARE(found.Detail, index);
    } else {
        QVERIFY2(found.Outcome == CheckOutcome::Failed, qPrintable(DiagnosticLine(found)));
        // What is missing, what it costs on this database, and what to do.
        QVERIFY2(found.Detail.startsWith(QStringLiteral("nenhum índice ativo de ") + table), qPrintable(found.Detail));
        QVERIFY2(found.Detail.contains(cost), qPrintable(found.Detail));
        QVERIFY2(found.Detail.contains(QStringLiteral("(%1").arg(FormatFloatGrouped(double(rows), 0))),
                 qPrintable(found.Detail));
        QVERIFY2(found.Detail.contains(QStringLiteral("CREATE INDEX")), qPrintable(found.Detail));
    }
    // Only the index that changed is reported.
    for (const DiagnosticCheck& other : checks)
        if (other.Name != found.Name)
            QVERIFY2(other.Outcome == CheckOutcome::Ok, qPrintable(DiagnosticLine(other)));
}

void TestDiagnostico::missingConnectionFileIsNotCreated() {
    const QString name = QStringLiteral("FDConnectionDefs_OUTRO.ini");
    const Outcome o = Run(QStringLiteral("OUTRO"));
    QCOMPARE(o.code, 1);
    QVERIFY(!QFile::exists(QDir(m_db->dir()).filePath(name)));
    // What depends on the database is left unchecked, not failed twice.
    QCOMPARE(o.text.count(QStringLiteral("NÃO VERIFICADO - ")), 16);
}

// A server address where something accepts and never answers (a server hung before its first word):
// the database line comes within the check's wait per connection, where it used to take the client's
// three minutes.
void TestDiagnostico::serverThatNeverAnswersFailsWithinTheWait() {
    test::MuteListener mute;
    WriteConnectionFile(m_db->alias(), QStringLiteral("127.0.0.1/%1").arg(mute.port()), m_db->databasePath());
    QElapsedTimer elapsed;
    elapsed.start();
    const QList<DiagnosticCheck> checks = Diagnosticar(m_db->alias(), 2000);
    QVERIFY2(elapsed.elapsed() < 15000, qPrintable(QString::number(elapsed.elapsed())));
    const DiagnosticCheck database = Find(checks, QStringLiteral("Banco de dados"));
    QCOMPARE(database.Outcome, CheckOutcome::Failed);
    QVERIFY2(database.Detail.contains(QStringLiteral("o servidor não respondeu em 2 segundos")),
             qPrintable(database.Detail));
    QVERIFY(DiagnosticLine(database).startsWith(QStringLiteral("FALHA - Banco de dados: ")));
}

void TestDiagnostico::programRunsWithoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const QString program = BinaryDir() + QStringLiteral("/ConsultaSCPC");

    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_db->dir());
    process.start(program, {kDiagnosticOption, m_db->alias()});
    QVERIFY(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The program's own folder (the build folder) has no logos beside it; everything else is in place.
    QVERIFY2(out.contains(QStringLiteral("OK - Banco de dados")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("OK - Conexão com o serviço por socket")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("FALHA - Pasta de logotipos")));
    QCOMPARE(process.exitCode(), 1);

    process.start(program, {kDiagnosticOption});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).startsWith(QStringLiteral("Uso: ConsultaSCPC")));
}

QTEST_GUILESS_MAIN(TestDiagnostico)
#include "tst_diagnostico.moc"
