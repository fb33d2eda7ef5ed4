/*
 * Runs consultations over the socket channel against a sandbox bureau on loopback and checks the
 * line sent, the answer read, the record filled, the report file and what a failure leaves behind.
 * Most tests hand a built consultation straight to ExecutarConsultaSocket and need no database;
 * two go through ConsultarSocket with a test database, as a run of the workflow does. The sandbox
 * is started once and shared by the tests, so faults are cleared around each test and requests are
 * counted from where the test began. A fault in the exchange has to arrive as a ScpcError, with
 * the client disconnected and no report written.
 */
#include "ApplicationQuitting.h"
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Catalogue.h"
#include "dao/DAO.Records.h"
#include "harness/BureauSandbox.h"
#include "harness/HeadlessView.h"
#include "harness/TestDb.h"
#include "scpc/socket/SocketChannel.h"
#include "workflow/ChannelSocket.h"
#include "workflow/Launch.h"
#include "workflow/ReportDisplay.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace scpc;
using scpc::harness::BureauSandbox;
using scpc::harness::TestDb;

namespace {

// Both documents select a stored answer in the sandbox by their digits, so changing one changes
// the lengths, names and statuses expected further down.
const QString kJose = QStringLiteral("52998224725");  // one block, registration data, accented name
const QString kMaria = QStringLiteral("12345678909"); // three blocks, occurrence in the last

} // namespace

class TestSocketChannel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lineArrivesAsSent();
    void defaultAnswersShowTheConsultedOne_data();
    void defaultAnswersShowTheConsultedOne();
    void singleLineAndBlockModes_data();
    void singleLineAndBlockModes();
    void errorBlockIsRecordedOutsideResultMode_data();
    void errorBlockIsRecordedOutsideResultMode();
    void faultsEndWithAClearMessage_data();
    void faultsEndWithAClearMessage();
    void bytesAbove127BecomeReplacementCharacters();
    void stillConnectedClientSendsNothing();
    void runThroughTheWorkflow();
    void answerDeadlineCutsTheRead_data();
    void answerDeadlineCutsTheRead();
    // Makes the application quit for a moment; ApplicationQuitting puts it back.
    void quittingEndsTheExchange_data();
    void quittingEndsTheExchange();

private:
    // The port is passed as text because some rows need one that is blank, empty or not a number,
    // which an integer could not carry.
    SocketConsultation consultation(const QString& document, const QString& portText) const;
    // A run as start-up leaves it, with type "100" chosen and the document validated.
    static ConsultationRun workflowRun(const TestDb& db, const QString& mode);

    // One sandbox serves the whole class and its list of requests keeps growing, so a test that
    // looks at requests takes the size first and compares only what came after it.
    std::unique_ptr<BureauSandbox> m_sandbox;
    // Declared before the seam that reads its path: members are built in the order of declaration
    // and destroyed in reverse, so the directory exists for as long as the seam points to it.
    QTemporaryDir m_programDir;
    ScopedProgramDirectory m_programDirSeam{m_programDir.path()};
    ScopedReportPause m_noPause{0};
    // Three seconds for each wait. The row for a slow answer expects "3 segundos" in its message,
    // so this value and that text change together.
    ScopedSocketTimeouts m_timeouts{{3000, 3000, 3000}};
    // A pointer because the port number is known only after the sandbox has started, in
    // initTestCase.
    std::unique_ptr<ScopedSocketBlockPort> m_blockPort;
};

void TestSocketChannel::initTestCase() {
    m_sandbox = std::make_unique<BureauSandbox>();
    // Both listeners must be up before any test runs; a zero port here ends the run at once
    // instead of letting each test fail on its connection.
    QVERIFY(m_sandbox->port(QStringLiteral("tcp")) != 0);
    QVERIFY(m_sandbox->port(QStringLiteral("tcp-block")) != 0);
    // The sandbox's block listener plays the bureau's block port.
    m_blockPort = std::make_unique<ScopedSocketBlockPort>(QString::number(m_sandbox->port(QStringLiteral("tcp-block"))));
}

// The report of the previous test is removed, so a file found afterwards was written by the test
// itself, and one not found proves that nothing was written.
void TestSocketChannel::init() {
    m_sandbox->SetFaults();
    QFile::remove(ReportFilePath());
}

// A failed check returns from the test at once, so faults are cleared here and not at the end of
// each test body.
void TestSocketChannel::cleanup() {
    m_sandbox->SetFaults();
}

// Builds the least a consultation needs to go out. The code and the document are given twice, once
// for the line sent and once for the report, and a test that changes the code has to change both,
// as defaultAnswersShowTheConsultedOne does.
SocketConsultation TestSocketChannel::consultation(const QString& document, const QString& portText) const {
    SocketConsultation c;
    c.Host = QStringLiteral("127.0.0.1");
    c.PortText = portText;
    c.Request.OperatorName = QStringLiteral("ANA CAIXA");
    c.Request.MemberCode = QStringLiteral("123456");
    c.Request.SocketPassword = QStringLiteral("TAV2024");
    c.Request.DefaultScoreCode = QStringLiteral("01");
    c.Request.ConsultationCode = QStringLiteral("205");
    c.Request.DocumentDigits = document;
    c.Report.ConsultationCode = QStringLiteral("205");
    c.Report.DocumentDigits = document;
    c.Report.Mode = QStringLiteral("Resultado");
    return c;
}

// Stands in for start-up: settings and query types are read from the test database, so PointSocket
// must have been called on it before this, or the run would not carry the sandbox's host and port.
ConsultationRun TestSocketChannel::workflowRun(const TestDb& db, const QString& mode) {
    LaunchContext launch;
    launch.DatabaseName = db.alias();
    launch.Mode = mode;
    launch.ConsultationId = 1;
    launch.OperatorName = QStringLiteral("ANA CAIXA");
    ConsultationRun run(launch);
    run.Settings = LoadStartupSettings(db.alias());
    run.QueryTypes = ListQueryTypes(QStringLiteral("F"), db.alias());
    // QVERIFY cannot be used here, since it returns nothing from a method that must return a run;
    // a catalogue without the type therefore aborts the program.
    if (!run.QueryTypes.Locate(QStringLiteral("100")))
        qFatal("type 100 is not in the test catalogue");
    run.DocumentDigits = kJose;
    run.DocumentIsCpf = true;
    return run;
}

void TestSocketChannel::lineArrivesAsSent() {
    // Where this test's requests begin; mid(before) below leaves out those of earlier tests.
    const qsizetype before = m_sandbox->Requests().size();
    SocketClient sock1;
    SocketTexts texts;
    SocketConsultation c = consultation(kJose, QString::number(m_sandbox->port(QStringLiteral("tcp"))));
    // Accents, a tab and a line break pasted into the name: still one line of 300 characters.
    c.Request.Complement.Razao = QStringLiteral("JOSÉ ÇÃO\tX\r\nY");
    ConsultationRecord record;
    QVERIFY(ExecutarConsultaSocket(sock1, c, record, texts));

    const auto requests = m_sandbox->Requests().mid(before);
    QCOMPARE(requests.size(), 1);
    QByteArray expected = MontarRequisicaoSocket(c.Request).toLatin1();
    // On the wire each accented letter, the carriage return and the line feed become one question
    // mark, while the tab stays. The replacement is one for one, 13 characters for 13, so the
    // fields after the name keep their positions and the line its 300 characters.
    expected.replace("JOS\xC9 \xC7\xC3O\tX\r\nY", "JOS? ??O\tX??Y");
    QCOMPARE(requests.first().body, expected);
    QCOMPARE(requests.first().body.size(), 300);
    // The caller's copy is the line as built, with the password still in it; it is the record's
    // copy, checked next, that has the password covered.
    QCOMPARE(texts.RequisicaoSocket, MontarRequisicaoSocket(c.Request));
    // The host's row gets the line without the password.
    QCOMPARE(record.m_stringdedados_Input.mid(31, 8), QStringLiteral("********"));
    // A finished exchange must close the connection itself, because a client still connected
    // refuses the next consultation.
    QVERIFY(!sock1.Transport->Connected());
}

// A default answer (by code) shows the document sent and, when the line carries one, the name; a cheque
// answer the cheque sent.
void TestSocketChannel::defaultAnswersShowTheConsultedOne_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("razao");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("person") << "205" << "11144477735" << "" << QStringList{"CPF: 111.444.777-35"};
    QTest::newRow("company, name sent") << "310" << "45723174000110" << "PADARIA TESTE LTDA"
                                        << QStringList{"45.723.174/0001-10", "RAZAO SOCIAL     : PADARIA TESTE LTDA"};
    QTest::newRow("company, no name") << "310" << "45723174000110" << ""
                                      << QStringList{"RAZAO SOCIAL     : DISTRIBUIDORA VALE VERDE LTDA"};
    QTest::newRow("company cheque") << "390" << "45723174000110" << ""
                                    << QStringList{"BANCO: 237  AGENCIA: 00456  CONTA: 000000000098765",
                                                   "CHEQUE: 00000321"};
}

void TestSocketChannel::defaultAnswersShowTheConsultedOne() {
    QFETCH(QString, code);
    QFETCH(QString, document);
    QFETCH(QString, razao);
    QFETCH(QStringList, shown);
    SocketConsultation c = consultation(document, QString::number(m_sandbox->port(QStringLiteral("tcp"))));
    c.Request.ConsultationCode = code;
    // Eleven digits are a person's CPF; the company rows carry the fourteen of a CNPJ.
    c.Request.IsCpf = document.size() == 11;
    c.Request.Complement.Razao = razao;
    // Sent for every row, though only the cheque row looks for them. The answer shows them filled
    // with zeros to fixed widths: 456 becomes 00456, 98765 becomes 000000000098765 and 321 becomes
    // 00000321.
    c.Request.Complement.Banco = QStringLiteral("237");
    c.Request.Complement.Agencia = QStringLiteral("456");
    c.Request.Complement.Conta = QStringLiteral("98765");
    c.Request.Complement.Cheque = QStringLiteral("321");
    c.Report.ConsultationCode = code;
    SocketClient sock1;
    SocketTexts texts;
    ConsultationRecord record;
    QVERIFY(ExecutarConsultaSocket(sock1, c, record, texts));
    for (const QString& text : shown)
        QVERIFY2(texts.RespostaSocket.contains(text), qPrintable(text + QStringLiteral(" in ") + texts.RespostaSocket));
    // Double braces in the text would be a field of the answer's template that was never filled
    // in.
    QVERIFY(!texts.RespostaSocket.contains(QStringLiteral("{{")));
}

void TestSocketChannel::singleLineAndBlockModes_data() {
    QTest::addColumn<QString>("listener");
    QTest::addColumn<QString>("portPrefix");
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("answerLength");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("nome");

    // A block is 996 characters, so one block gives 996 and three give 2988, whether they come in
    // a single line or as three lines from the block port.
    QTest::newRow("line port, one block") << "tcp" << "" << kJose << 996 << "0" << "JOSE DA SILVA CONCEICAO";
    QTest::newRow("line port, three blocks in one line") << "tcp" << "" << kMaria << 2988 << "2"
                                                         << "MARIA APARECIDA GONCALVES";
    QTest::newRow("block port, blocks 1 1 0") << "tcp-block" << "" << kMaria << 2988 << "2"
                                              << "MARIA APARECIDA GONCALVES";
    // A blank before the block port's number still reaches it, but reads one line only.
    QTest::newRow("block port written with a blank") << "tcp-block" << " " << kMaria << 996 << "8"
                                                     << "MARIA APARECIDA GONCALVES";
}

// The same checks hold for both ways of reading: the whole answer ends up in RespostaSocket, the
// record keeps the same text, and its values are taken from that text. Only the length and the
// status depend on how many blocks were read.
void TestSocketChannel::singleLineAndBlockModes() {
    QFETCH(QString, listener);
    QFETCH(QString, portPrefix);
    QFETCH(QString, document);
    QFETCH(int, answerLength);
    QFETCH(QString, status);
    QFETCH(QString, nome);

    SocketClient sock1;
    SocketTexts texts;
    const SocketConsultation c =
        consultation(document, portPrefix + QString::number(m_sandbox->port(listener)));
    ConsultationRecord record;
    QVERIFY(ExecutarConsultaSocket(sock1, c, record, texts));
    // Tag is 1 after a completed exchange; the tests of failures and of a refused start expect 0.
    QCOMPARE(sock1.Tag, 1);
    QCOMPARE(texts.RespostaSocket.size(), answerLength);
    QCOMPARE(record.m_stringdedados, texts.RespostaSocket);
    // The status shows whether the last block was reached. The three-block document gives 2 when
    // all 2988 characters are read, but 8 when the blank in the port text stops the reading after
    // the first 996.
    QCOMPARE(record.str_constamrestricoes, status);
    QCOMPARE(record.str_cad_nome, nome);
    QCOMPARE(record.str_cad_cidade, QStringLiteral("CAMPINAS"));
    QVERIFY(QFile::exists(ReportFilePath()));
}

void TestSocketChannel::errorBlockIsRecordedOutsideResultMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("stored");
    QTest::newRow("consultation: written at once") << "Consulta" << "9";
    QTest::newRow("result mode: shown only") << "Resultado" << "";
}

// Goes through the workflow because writing the host's row is its work, not that of
// ExecutarConsultaSocket. In both modes the error is shown in the report; only the consultation
// mode also writes it to the row.
void TestSocketChannel::errorBlockIsRecordedOutsideResultMode() {
    QFETCH(QString, mode);
    QFETCH(QString, stored);
    TestDb db;
    m_sandbox->PointSocket(db, true);
    m_sandbox->SetFaults({QStringLiteral("tcp-error=SENHA INVALIDA PARA O ASSOCIADO")});
    ConsultationRun run = workflowRun(db, mode);
    harness::HeadlessView view;
    // The bureau's error reached the report: the attempt counts as consulted.
    QVERIFY(ConsultarSocket(run, view));
    // The error comes as an ordinary block of full length, so it is read like any answer and
    // raises no exception.
    QCOMPARE(run.Socket.RespostaSocket.size(), 996);
    QCOMPARE(view.m_reports, QStringList{ReportFilePath()});

    QFile page(ReportFilePath());
    QVERIFY(page.open(QIODevice::ReadOnly));
    QVERIFY(page.readAll().contains("SENHA INVALIDA PARA O ASSOCIADO"));
    // Reads a column of row 1, the ConsultationId that workflowRun puts in the launch. A column
    // nothing has written comes back as an empty string, which is what the result mode expects.
    const auto column = [&db](const char* name) {
        return db.scalar(QStringLiteral("select %1 from tbl_retornoconsultasserasa where n_id_consulta = 1")
                             .arg(QLatin1String(name)))
            .toString();
    };
    QCOMPARE(column("str_constamrestricoes"), stored);
    if (!stored.isEmpty()) {
        QCOMPARE(column("str_cad_codscpc"), QStringLiteral("100"));
        // The stored line keeps its 300 characters although the password is gone from it, so the
        // positions of the other fields can still be read from the row.
        const QString input = column("m_stringdedados_input");
        QCOMPARE(input.size(), 300);
        QVERIFY(!input.contains(QStringLiteral("TAV2024")));
    }
}

// The listener column has three uses: a name starting with "tcp" is looked up in the sandbox,
// "refused" is replaced by a closed port, and anything else, such as 91a2 or the empty text, is
// passed on as the configured port.
void TestSocketChannel::faultsEndWithAClearMessage_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("listener");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("message");

    QTest::newRow("peer closes mid-line") << "127.0.0.1" << "tcp" << QStringList{"tcp-close-mid-line"}
                                          << "encerrou a conexão antes de completar a resposta";
    // The limit is on the characters of one line, and keeps a peer that never ends its line from
    // filling memory.
    QTest::newRow("line over 50000") << "127.0.0.1" << "tcp" << QStringList{"tcp-overlong"}
                                     << "maior que o limite de 50000 caracteres";
    QTest::newRow("non-digit block status") << "127.0.0.1" << "tcp-block" << QStringList{"tcp-bad-status"}
                                            << "situação de bloco inválida";
    QTest::newRow("short block") << "127.0.0.1" << "tcp-block" << QStringList{"tcp-short-block"}
                                 << "situação de bloco inválida";
    QTest::newRow("no last block") << "127.0.0.1" << "tcp-block" << QStringList{"tcp-no-last-block"}
                                   << "encerrou a conexão antes de completar a resposta";
    // The line feed after a carriage return opens the next block, which moves its status off position 40.
    QTest::newRow("CR LF between blocks") << "127.0.0.1" << "tcp-block" << QStringList{"tcp-crlf"}
                                          << "situação de bloco inválida";
    // The answer is held for 6 s against the class's limit of 3 s, so the wait has to end first.
    QTest::newRow("slow answer past the limit") << "127.0.0.1" << "tcp" << QStringList{"tcp-slow=6"}
                                                << "não respondeu em 3 segundos";
    QTest::newRow("refused port") << "127.0.0.1" << "refused" << QStringList{} << "Não foi possível conectar ao SCPC";
    // An address reserved for documentation. Depending on the machine the attempt fails at once or
    // runs into the connection limit, so only the part of the message that names the host is
    // compared.
    QTest::newRow("unreachable host") << "192.0.2.1" << "tcp" << QStringList{} << "SCPC em 192.0.2.1";
    QTest::newRow("no host configured") << "" << "tcp" << QStringList{} << "servidor da consulta por socket (configuração 128) vazio";
    QTest::newRow("port that is no number") << "127.0.0.1" << "91a2" << QStringList{}
                                            << "porta da consulta por socket (configuração 129) inválida: '91a2'";
    QTest::newRow("no port configured") << "127.0.0.1" << "" << QStringList{}
                                        << "porta da consulta por socket (configuração 129) vazia";
}

void TestSocketChannel::faultsEndWithAClearMessage() {
    QFETCH(QString, host);
    QFETCH(QString, listener);
    QFETCH(QStringList, faults);
    QFETCH(QString, message);
    m_sandbox->SetFaults(faults);

    QString portText = listener;
    if (listener == u"refused") {
        // A port that was free a moment ago and has nobody listening now.
        QTcpServer closed;
        // Listening without a port number lets the system choose a free one; after the close a
        // connection to it is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        portText = QString::number(closed.serverPort());
        closed.close();
    } else if (listener.startsWith(QStringLiteral("tcp"))) {
        portText = QString::number(m_sandbox->port(listener));
    }
    SocketClient sock1;
    SocketTexts texts;
    SocketConsultation c = consultation(kMaria, portText);
    c.Host = host;
    ConsultationRecord record;
    // A marker value: if it is still there after the failure, the exchange did not touch the
    // caller's record.
    record.str_constamrestricoes = QStringLiteral("antes");
    try {
        ExecutarConsultaSocket(sock1, c, record, texts);
        QFAIL("the fault went unnoticed");
    } catch (const ScpcError& error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    // The client is left ready for another try: not marked as done, disconnected, and with no
    // report that could be taken for an answer.
    QCOMPARE(sock1.Tag, 0);
    QVERIFY(!sock1.Transport->Connected());
    QVERIFY(!QFile::exists(ReportFilePath()));
    QCOMPARE(record.str_constamrestricoes, QStringLiteral("antes"));
    QVERIFY(record.m_stringdedados.isEmpty() && record.m_stringdedados_Input.isEmpty());
}

// Each byte above 127 turns into exactly one U+FFFD, so the block still measures 996 characters
// and the fields read by position stay in place.
void TestSocketChannel::bytesAbove127BecomeReplacementCharacters() {
    m_sandbox->SetFaults({QStringLiteral("tcp-high-bytes")});
    SocketClient sock1;
    SocketTexts texts;
    ConsultationRecord record;
    QVERIFY(ExecutarConsultaSocket(sock1, consultation(kJose, QString::number(m_sandbox->port(QStringLiteral("tcp")))),
                                   record, texts));
    QCOMPARE(texts.RespostaSocket.size(), 996);
    QCOMPARE(record.str_cad_nome, QStringLiteral("JOS\uFFFD DA SILVA CONCEI\uFFFD\uFFFDO"));
    QFile page(ReportFilePath());
    QVERIFY(page.open(QIODevice::ReadOnly));
    // The page carries the character as a numeric reference, 65533 being U+FFFD in decimal.
    QVERIFY(page.readAll().contains("JOS&#65533; DA SILVA"));
}

void TestSocketChannel::stillConnectedClientSendsNothing() {
    const qsizetype before = m_sandbox->Requests().size();
    SocketClient sock1;
    SocketTexts texts;
    const SocketConsultation c = consultation(kJose, QString::number(m_sandbox->port(QStringLiteral("tcp"))));
    // Connected by hand before the call, which is what makes ExecutarConsultaSocket refuse. It
    // returns false instead of throwing, and the line is not even built.
    sock1.Transport->Connect(c.Host, m_sandbox->port(QStringLiteral("tcp")));
    ConsultationRecord record;
    QVERIFY(!ExecutarConsultaSocket(sock1, c, record, texts));
    QCOMPARE(sock1.Tag, 0);
    QVERIFY(texts.RequisicaoSocket.isEmpty());
    QVERIFY(!QFile::exists(ReportFilePath()));
    sock1.Transport->Disconnect();
    // Waits for nothing to come: the socket was closed without a write, so no request can be on its way;
    // the pause only gives a wrong one the chance to show, and a slow machine cannot fail this.
    QTest::qWait(100);
    QCOMPARE(m_sandbox->Requests().size(), before);
}

void TestSocketChannel::runThroughTheWorkflow() {
    TestDb db;
    m_sandbox->PointSocket(db);
    // Taken after the database is pointed to the sandbox and before the run, so exactly one
    // request is expected past it.
    const qsizetype before = m_sandbox->Requests().size();

    ConsultationRun run = workflowRun(db, QStringLiteral("Consulta"));
    // A known customer: the lookup fills in the postcode as "13.015002" and the telephone in two parts.
    QVERIFY(LookUpCustomer(db.alias(), kJose, true, run.Complement, run.CustomerCode));
    QCOMPARE(run.Complement.CEP, QStringLiteral("13.015002"));
    // Left by an earlier consultation of the run; this answer has no registration section.
    run.Record.str_cad_mae = QStringLiteral("DE OUTRA CONSULTA");

    harness::HeadlessView view;
    QVERIFY(ConsultarSocket(run, view));
    QVERIFY(run.wUmClick);
    QCOMPARE(view.m_reports, QStringList{ReportFilePath()});
    QCOMPARE(run.Socket.RespostaSocket.size(), 996);
    QVERIFY(!run.Channels.Sock1().Transport->Connected());
    QCOMPARE(run.Record.str_constamrestricoes, QStringLiteral("3"));
    QCOMPARE(run.Record.str_cad_codscpc, QStringLiteral("100"));
    // The tariff comes from the query type chosen in the catalogue, not from the bureau's answer.
    QCOMPARE(run.Record.n_cad_tarifa, run.QueryTypes.Current().n_tarifa);
    QCOMPARE(run.Record.str_cad_cliente, QStringLiteral("I"));
    QVERIFY(run.Record.str_cad_mae.isEmpty());

    const auto requests = m_sandbox->Requests().mid(before);
    QCOMPARE(requests.size(), 1);
    // The run keeps the line as the wire carries it.
    QCOMPARE(run.Socket.RequisicaoSocket, MontarRequisicaoSocket(SocketConsultationFor(run).Request));
    // Member code, password and consultation code come from the store's configuration and catalogue.
    QCOMPARE(requests.first().body.mid(23, 24), QByteArray("00123456TAV2024 100     "));
    QCOMPARE(requests.first().body.mid(207, 2), QByteArray("01"));
    // Every field in its place up to the end of the line: the bureau reads it by position.
    QCOMPARE(requests.first().body.size(), 300);
    // The tail of the line adds up to its end: 270 + 4 for the area code, 274 + 9 for the number,
    // 283 + 8 for the postcode without its dot, 291 + 9 blanks, which makes 300.
    QCOMPARE(requests.first().body.mid(270, 4), QByteArray("0019"));
    QCOMPARE(requests.first().body.mid(274, 9), QByteArray("987654321"));
    QCOMPARE(requests.first().body.mid(283, 8), QByteArray("13015002"));
    QCOMPARE(requests.first().body.mid(291), QByteArray(9, ' '));
}

void TestSocketChannel::answerDeadlineCutsTheRead_data() {
    QTest::addColumn<QString>("listener");
    QTest::addColumn<QStringList>("faults");

    // Blocks 1.5 s apart, each well within the line limit: the third would arrive at 3 s, and waiting
    // for it is cut when the answer's 2 s are up.
    QTest::newRow("block port, blocks keep coming") << "tcp-block" << QStringList{"tcp-block-gap=1.5"};
    // The single line is the whole answer: the answer's limit holds when it is the shorter one.
    QTest::newRow("line port, slow line") << "tcp" << QStringList{"tcp-slow=6"};
}

// The answer's limit covers all blocks together, unlike the line limit, which starts again with
// each one. Without it a bureau that keeps sending blocks could hold the operator for as long as
// it liked.
void TestSocketChannel::answerDeadlineCutsTheRead() {
    QFETCH(QString, listener);
    QFETCH(QStringList, faults);
    m_sandbox->SetFaults(faults);
    // The third value is the limit for one line, 20 s, and the fourth the limit for the whole
    // answer, 2 s. They lie far apart so that the elapsed time tells which of them ended the wait.
    const ScopedSocketTimeouts limits({3000, 3000, 20000, 2000});

    SocketClient sock1;
    SocketTexts texts;
    const SocketConsultation c = consultation(kMaria, QString::number(m_sandbox->port(listener)));
    ConsultationRecord record;
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        ExecutarConsultaSocket(sock1, c, record, texts);
        QFAIL("the answer was waited for past its limit");
    } catch (const ScpcError& error) {
        // Compared whole, because the advice matters: the request had already gone, so the bureau
        // may have registered it, and the operator is told to wait before trying again.
        QCOMPARE(error.message(), QStringLiteral("O SCPC em 127.0.0.1:%1 não completou a resposta em 2 segundos. A "
                                                 "consulta pode ter sido registrada pelo SCPC: tente novamente em "
                                                 "alguns minutos e, se continuar, avise o suporte.")
                                      .arg(m_sandbox->port(listener)));
    }
    // Well before the 20 s line limit would have ended it.
    QVERIFY2(elapsed.elapsed() < 10000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(sock1.Tag, 0);
    QVERIFY(!sock1.Transport->Connected());
    QVERIFY(!QFile::exists(ReportFilePath()));
}

void TestSocketChannel::quittingEndsTheExchange_data() {
    QTest::addColumn<int>("quitAfterMs"); // -1: before the exchange starts

    QTest::newRow("quitting before the exchange") << -1;
    QTest::newRow("quitting while the answer is awaited") << 300;
}

// The message must say that the module is closing and not that the bureau failed, and the wait
// must end soon after the quitting begins, whether that comes before the exchange or 300 ms later.
void TestSocketChannel::quittingEndsTheExchange() {
    QFETCH(int, quitAfterMs);
    // A silent bureau, and a line limit long enough that only the quitting can end the wait in time.
    m_sandbox->SetFaults({QStringLiteral("tcp-slow=15")});
    // The answer is held for 15 s and the limits are 20 s, so an end within the 10 s checked below
    // can come only from the quitting.
    const ScopedSocketTimeouts limits({20000, 20000, 20000});
    const qsizetype before = m_sandbox->Requests().size();

    SocketClient sock1;
    SocketTexts texts;
    const SocketConsultation c = consultation(kJose, QString::number(m_sandbox->port(QStringLiteral("tcp"))));
    ConsultationRecord record;
    QElapsedTimer elapsed;
    {
        // Kept in a block of its own so that the application is no longer quitting when the
        // sandbox's requests are waited for at the end.
        const test::ApplicationQuitting quitting(quitAfterMs);
        elapsed.start();
        try {
            ExecutarConsultaSocket(sock1, c, record, texts);
            QFAIL("the exchange went on while the module was closing");
        } catch (const ScpcError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("A consulta ao SCPC em 127.0.0.1:%1 foi interrompida: o módulo está sendo encerrado.")
                         .arg(m_sandbox->port(QStringLiteral("tcp"))));
        }
    }
    QVERIFY2(elapsed.elapsed() < 10000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(sock1.Tag, 0);
    QVERIFY(!sock1.Transport->Connected());
    QVERIFY(!QFile::exists(ReportFilePath()));
    // Quitting later, the request had gone and it was the answer's wait that ended.
    if (quitAfterMs >= 0)
        QTRY_COMPARE_WITH_TIMEOUT(m_sandbox->Requests().size() - before, 1, 5000);
}

// No window is needed, so the tests run on a core application, which still provides the event
// loop.
QTEST_GUILESS_MAIN(TestSocketChannel)
#include "tst_socketchannel.moc"
