#include "AlertRecorder.h"
#include "ApplicationQuitting.h"
#include "ScriptedDialogs.h"
#include "ScopedEnvironment.h"
#include "harness/TypeHolder.h"
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "harness/BureauSandbox.h"
#include "harness/HeadlessRun.h"
#include "harness/HeadlessView.h"
#include "harness/TestDb.h"
#include "report/ReportPageFile.h"
#include "scpc/xml/HttpTransport.h"
#include "workflow/ConsultationRun.h"
#include "workflow/ConsultationView.h"
#include "workflow/Pipeline.h"
#include "workflow/RepeatBlock.h"
#include "workflow/ReportDisplay.h"
#include "workflow/RequestLog.h"
#include "workflow/Startup.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include <new>
#include <stdexcept>
#include <system_error>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

namespace {

// What a library, the toolkit or the system may raise besides the module's own error.
[[noreturn]] void RaiseUnexpected(const QString& kind) {
    if (kind == u"bad_alloc")
        throw std::bad_alloc();
    if (kind == u"runtime_error")
        throw std::runtime_error("vetor fora do intervalo");
    if (kind == u"system_error")
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
    throw 42;
}

// The XML channel's HTTP client failing the way the row asks, where the exchange would have gone out.
class RaisingTransport : public HttpTransport {
public:
    explicit RaisingTransport(QString kind) : m_kind(std::move(kind)) {}
    QByteArray Post(const QString&, const QByteArray&) override { RaiseUnexpected(m_kind); }

private:
    QString m_kind;
};

} // namespace

class TestPipeline : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void performedConsultationReachesTheDecisionPage_data();
    void performedConsultationReachesTheDecisionPage();
    void confirmedDecisionWritesTheWholeRow();
    void customerCodeReachesTheRow_data();
    void customerCodeReachesTheRow();
    void backFromTheConfirmationWritesNothing();
    void decisionOnAMissingRowLetsTheOperatorLeave();
    void failedDecisionWriteCanBeRetriedOrLeft();
    void hostileValuesStillLetTheDecisionBeSaved_data();
    void hostileValuesStillLetTheDecisionBeSaved();
    void xmlErrorAnswerStaysOnTheInputPage();
    void repeatWithinTheHour_data();
    void repeatWithinTheHour();
    void entriesAreTakenInKeyOrder();
    void wildcardsInTheItemMatchOnlyThemselves();
    void unexpectedFailureKeepsTheWindowAndTheRow_data();
    void unexpectedFailureKeepsTheWindowAndTheRow();
    void failureFreesTheRetryAtOnce_data();
    void failureFreesTheRetryAtOnce();
    void heldTypeStopsBeforeAnythingIsSent_data();
    void heldTypeStopsBeforeAnythingIsSent();
    void endedWhileTheBureauAnswersKeepsTheRetryWaiting_data();
    void endedWhileTheBureauAnswersKeepsTheRetryWaiting();
    void secondClickWhilePendingIsIgnored();
    void goingBackFromTheComplementStopsSilently();
    void lostDatabaseShowsTheErrorAndKeepsTheRow();
    void unwrittenAuditEntryIsInTheRequestLog();
    void storedConsultationIsShownAgain_data();
    void storedConsultationIsShownAgain();
    void storedConsultationFailuresEndTheStart_data();
    void storedConsultationFailuresEndTheStart();

private:
    // A run started as the host starts the module, with the document typed and the type chosen.
    void start(const QString& document, const QString& code);
    // Consults as the operator does, the complementary data accepted and the bureau answering with fault
    // (none when empty); fails the test on any alert.
    void consultWithoutAlert(const QString& document, const QString& code, const QString& fault);
    int auditCount(const QString& like) const;
    QString processed() const;
    // The request log's newest entry.
    QJsonObject lastLogEntry() const;
    // The audit log's texts in key order.
    QStringList trail() const;
    // Requests the sandbox received since the test began (its log spans the whole run).
    qsizetype sent() const { return m_sandbox->Requests().size() - m_requestsBefore; }

    std::unique_ptr<BureauSandbox> m_sandbox;
    std::unique_ptr<TestDb> m_db;
    QTemporaryDir m_programDir;
    ScopedProgramDirectory m_programDirSeam{m_programDir.path()};
    ScopedReportPause m_noPause{0};
    ConsultationRun m_run;
    HeadlessView m_view;
    qsizetype m_requestsBefore = 0;
};

void TestPipeline::initTestCase() {
    m_sandbox = std::make_unique<BureauSandbox>();
}

void TestPipeline::init() {
    m_sandbox->SetFaults();
    m_db.reset();
    m_db = std::make_unique<TestDb>();
    m_sandbox->PointXmlAddress(*m_db);
    m_sandbox->PointSocket(*m_db);
    m_run = ConsultationRun{};
    m_view = HeadlessView{};
    QFile::remove(ReportFilePath());
    m_requestsBefore = m_sandbox->Requests().size();
}

void TestPipeline::start(const QString& document, const QString& code) {
    const QString failure = StartHeadlessRun(m_run, m_view, HostArguments(m_db->alias()), document, code);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestPipeline::consultWithoutAlert(const QString& document, const QString& code, const QString& fault) {
    if (!fault.isEmpty())
        m_sandbox->SetFaults({fault});
    start(document, code);
    if (QTest::currentTestFailed())
        return;
    AlertRecorder alerts;
    ScriptedComplement complement(true);
    ConsultarClicked(m_run, m_view);
    QVERIFY2(alerts.isEmpty(), alerts.isEmpty() ? "" : qPrintable(alerts.last().message));
}

int TestPipeline::auditCount(const QString& like) const {
    return m_db->scalar(QStringLiteral("select count(*) from tbl_log_auditoria where dados like '%1'").arg(like)).toInt();
}

QString TestPipeline::processed() const {
    return m_db->scalar(QStringLiteral("select str_processado from tbl_retornoconsultasserasa where n_id_consulta = 1"))
        .toString();
}

QJsonObject TestPipeline::lastLogEntry() const {
    QFile log(QDir(RequestLogDirectory()).filePath(kRequestLogFileName));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    return QJsonDocument::fromJson(lines.last()).object();
}

QStringList TestPipeline::trail() const {
    QStringList texts;
    const int count = auditCount(QStringLiteral("%"));
    for (int i = 0; i < count; ++i)
        texts << m_db->scalar(QStringLiteral("select dados from tbl_log_auditoria order by id_log rows %1 to %1")
                                  .arg(i + 1))
                     .toString();
    return texts;
}

void TestPipeline::performedConsultationReachesTheDecisionPage_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("via");
    QTest::addColumn<QString>("fault");
    QTest::newRow("xml person") << "529.982.247-25" << "222" << "Via:XML|" << "";
    QTest::newRow("xml score") << "111.444.777-35" << "353" << "Via:XML|" << "";
    QTest::newRow("socket") << "529.982.247-25" << "205" << "Via:Sock|" << "";
    // The socket channel counts any answer that reached its report, the bureau's error included.
    QTest::newRow("socket error block") << "529.982.247-25" << "205" << "Via:Sock|" << "tcp-error";
}

void TestPipeline::performedConsultationReachesTheDecisionPage() {
    QFETCH(QString, document);
    QFETCH(QString, code);
    QFETCH(QString, via);
    QFETCH(QString, fault);
    consultWithoutAlert(document, code, fault);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_view.m_page, WorkflowPage::Decision);
    QCOMPARE(m_view.m_closeEnabled, false);
    QVERIFY(m_run.wUmClick);
    QVERIFY(QFile::exists(ReportFilePath()));
    QCOMPARE(m_view.m_reports, QStringList{ReportFilePath()});
    // On the trail before the request left, and its outcome after it.
    const QString prefix =
        QStringLiteral("CPF/CNPJ:") + document + QStringLiteral("|Consulta:") + m_view.ChosenQueryTypeText() + u'|';
    QCOMPARE(trail(), (QStringList{prefix + QStringLiteral("Resultado:Enviada|") + via,
                                   prefix + QStringLiteral("Resultado:Consultado|") + via}));
    QCOMPARE(sent(), 1);
}

void TestPipeline::confirmedDecisionWritesTheWholeRow() {
    start(QStringLiteral("529.982.247-25"), QStringLiteral("222"));
    AlertRecorder alerts;
    ScriptedComplement complement(true);
    ConsultarClicked(m_run, m_view);
    QCOMPARE(m_view.m_page, WorkflowPage::Decision);

    ScriptedConfirmation confirmation({true});
    QVERIFY(RecordDecision(m_run, m_view, QStringLiteral("Liberado"), QStringLiteral("L")));
    QCOMPARE(confirmation.asked(), QList<QString>{QStringLiteral("Liberado")});
    QCOMPARE(m_db->scalar(QStringLiteral("select str_definicao from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                 .toString(),
             QStringLiteral("L"));
    QCOMPARE(m_db->scalar(QStringLiteral("select str_cad_codscpc from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                 .toString(),
             QStringLiteral("222"));
    QVERIFY(!m_db->scalar(QStringLiteral("select m_stringdedados from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                 .toString()
                 .isEmpty());
    // A second click that was already queued writes nothing more and asks nothing more.
    m_db->exec(QStringLiteral("update tbl_retornoconsultasserasa set str_definicao = 'X' where n_id_consulta = 1"));
    QVERIFY(RecordDecision(m_run, m_view, QStringLiteral("Bloqueado"), QStringLiteral("B")));
    QCOMPARE(confirmation.asked().size(), 1);
    QCOMPARE(m_db->scalar(QStringLiteral("select str_definicao from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                 .toString(),
             QStringLiteral("X"));
    QVERIFY(alerts.isEmpty());
}

// The host's code of the consulted customer goes into the row with the decision, and with an error
// answer's write at once; a document the store does not know leaves the column empty.
void TestPipeline::customerCodeReachesTheRow_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("customer");
    const QString person = QStringLiteral("529.982.247-25");
    const QString company = QStringLiteral("11.222.333/0001-81");
    QTest::newRow("xml, known person") << person << "222" << "" << "000101";
    QTest::newRow("socket, known person") << person << "205" << "" << "000101";
    QTest::newRow("xml, known company") << company << "621" << "" << "000201";
    QTest::newRow("socket, known company") << company << "310" << "" << "000201";
    QTest::newRow("xml, unknown person") << "390.533.447-05" << "222" << "" << "";
    QTest::newRow("socket, unknown person") << "390.533.447-05" << "205" << "" << "";
    QTest::newRow("xml, unknown company") << "11.444.777/0001-61" << "621" << "" << "";
    QTest::newRow("socket, unknown company") << "11.444.777/0001-61" << "310" << "" << "";
    QTest::newRow("xml error answer, known person") << person << "222" << "status9=SENHA EXPIRADA" << "000101";
    QTest::newRow("socket error block, known company") << company << "310" << "tcp-error" << "000201";
}

void TestPipeline::customerCodeReachesTheRow() {
    QFETCH(QString, document);
    QFETCH(QString, code);
    QFETCH(QString, fault);
    QFETCH(QString, customer);
    consultWithoutAlert(document, code, fault);
    if (QTest::currentTestFailed())
        return;
    const QString row = QStringLiteral("select coalesce(str_cad_codigo, '') from tbl_retornoconsultasserasa "
                                       "where n_id_consulta = 1");
    // An error answer is in the row at once; any other waits for the decision.
    QCOMPARE(m_db->scalar(row).toString(), fault.isEmpty() ? QString() : customer);
    // The XML error answer leaves the operator on the input page; every other answer asks for a decision.
    const bool xmlError = code != u"205" && code != u"310" && !fault.isEmpty();
    QCOMPARE(m_view.m_page, xmlError ? WorkflowPage::Input : WorkflowPage::Decision);
    if (!xmlError) {
        ScriptedConfirmation confirmation({true});
        QVERIFY(RecordDecision(m_run, m_view, QStringLiteral("Liberado"), QStringLiteral("L")));
    }
    QCOMPARE(m_db->scalar(row).toString(), customer);
}

void TestPipeline::backFromTheConfirmationWritesNothing() {
    start(QStringLiteral("529.982.247-25"), QStringLiteral("222"));
    AlertRecorder alerts;
    ScriptedComplement complement(true);
    ConsultarClicked(m_run, m_view);

    ScriptedConfirmation confirmation({false, true});
    QVERIFY(!RecordDecision(m_run, m_view, QStringLiteral("Liberado"), QStringLiteral("L")));
    QVERIFY(m_db->scalar(QStringLiteral("select str_definicao from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                .isNull());
    QCOMPARE(m_view.m_page, WorkflowPage::Decision);
    // The operator changes their mind: the other decision is asked about and written.
    QVERIFY(RecordDecision(m_run, m_view, QStringLiteral("Bloqueado"), QStringLiteral("B")));
    QCOMPARE(confirmation.asked(), (QList<QString>{QStringLiteral("Liberado"), QStringLiteral("Bloqueado")}));
    QCOMPARE(m_db->scalar(QStringLiteral("select str_definicao from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                 .toString(),
             QStringLiteral("B"));
}

void TestPipeline::decisionOnAMissingRowLetsTheOperatorLeave() {
    start(QStringLiteral("529.982.247-25"), QStringLiteral("222"));
    AlertRecorder alerts;
    ScriptedComplement complement(true);
    ConsultarClicked(m_run, m_view);
    QCOMPARE(m_view.m_closeEnabled, false);
    m_db->exec(QStringLiteral("delete from tbl_retornoconsultasserasa where n_id_consulta = 1"));

    ScriptedConfirmation confirmation({true});
    QVERIFY(!RecordDecision(m_run, m_view, QStringLiteral("Liberado"), QStringLiteral("L")));
    QCOMPARE(alerts.count(), 1);
    QVERIFY(alerts.last().message.contains(QStringLiteral("não foi encontrada")));
    QCOMPARE(m_view.m_closeEnabled, true);
    QVERIFY(!m_run.DecisionWritten);
}

// The database gone at the moment of the decision: the operator is told, may leave (the close icon
// answers again) and, once the database is back, may still record the decision.
void TestPipeline::failedDecisionWriteCanBeRetriedOrLeft() {
    start(QStringLiteral("529.982.247-25"), QStringLiteral("222"));
    AlertRecorder alerts;
    ScriptedComplement complement(true);
    ConsultarClicked(m_run, m_view);
    QCOMPARE(m_view.m_page, WorkflowPage::Decision);
    QCOMPARE(m_view.m_closeEnabled, false);

    WriteConnectionFile(m_db->alias(), QString(), m_db->dir() + QStringLiteral("/sumiu.fdb"));
    {
        ScriptedConfirmation confirmation({true});
        QVERIFY(!RecordDecision(m_run, m_view, QStringLiteral("Liberado"), QStringLiteral("L")));
    }
    QCOMPARE(alerts.count(), 1);
    QCOMPARE(alerts.last().kind, QStringLiteral("error"));
    QVERIFY(alerts.last().message.contains(QStringLiteral("A decisão não foi gravada")));
    QCOMPARE(m_view.m_closeEnabled, true);
    QCOMPARE(m_view.m_page, WorkflowPage::Decision);
    QVERIFY(!m_run.DecisionWritten);

    WriteConnectionFile(m_db->alias(), QString(), m_db->databasePath());
    ScriptedConfirmation again({true});
    QVERIFY(RecordDecision(m_run, m_view, QStringLiteral("Bloqueado"), QStringLiteral("B")));
    QCOMPARE(m_db->scalar(QStringLiteral("select str_definicao from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                 .toString(),
             QStringLiteral("B"));
}

// Bureau values the host's WIN1252 columns cannot hold as they came (other scripts, emoji, direction
// controls, a name longer than its column, socket bytes above 127) used to make every decision write
// fail. Now the decision is saved with those values fitted, and the page still shows what came.
void TestPipeline::hostileValuesStillLetTheDecisionBeSaved_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("storedName");
    // The override, three Cyrillic letters and the emoji become one "?" each; the column holds 100.
    // The report keeps 50 characters of a name; the house number has no such limit but its column's.
    QTest::addColumn<QString>("storedNumber");
    QTest::newRow("xml, long values in other scripts")
        << "222" << "" << QStringLiteral("???? ? ") + QString(42, u'A') // the emoji is 2 of the 50 UTF-16 units
        << (QStringLiteral("418 ") + QString(26, u'?'));
    QTest::newRow("socket, bytes above 127") << "205" << "tcp-high-bytes" << QStringLiteral("JOS? DA SILVA CONCEI??O")
                                             << QString();
}

void TestPipeline::hostileValuesStillLetTheDecisionBeSaved() {
    QFETCH(QString, code);
    QFETCH(QString, fault);
    QFETCH(QString, storedName);
    QFETCH(QString, storedNumber);
    // The XML answer comes from a sandbox of its own, whose answer for this document carries the name.
    QTemporaryDir answers;
    std::unique_ptr<BureauSandbox> own;
    if (code == u"222") {
        QDir().mkpath(answers.filePath(QStringLiteral("xml")));
        QFile source(SourceDir() + QStringLiteral("/tools/bureau-sandbox/answers/xml/222.xml"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(source.readAll());
        const QString name = QStringLiteral("\u202EЖУК \U0001F600 ") + QString(300, u'A');
        QVERIFY(text.contains(QStringLiteral("MARIA DA CONCEIÇÃO ARAÚJO NOGUEIRA")));
        text.replace(QStringLiteral("MARIA DA CONCEIÇÃO ARAÚJO NOGUEIRA"), name);
        text.replace(QStringLiteral("<NUMERO>418</NUMERO>"), QStringLiteral("<NUMERO>418 ") + QString(120, u'Ж') +
                                                                 QStringLiteral("</NUMERO>"));
        QFile target(answers.filePath(QStringLiteral("xml/222-52998224725.xml")));
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write(text.toUtf8());
        target.close();
        own = std::make_unique<BureauSandbox>(QStringList{QStringLiteral("--answers"), answers.path()});
        own->PointXmlAddress(*m_db);
    }
    if (!fault.isEmpty())
        m_sandbox->SetFaults({fault});
    start(QStringLiteral("529.982.247-25"), code);
    AlertRecorder alerts;
    ScriptedComplement complement(true);
    ConsultarClicked(m_run, m_view);
    QVERIFY2(alerts.isEmpty(), alerts.isEmpty() ? "" : qPrintable(alerts.last().message));
    QCOMPARE(m_view.m_page, WorkflowPage::Decision);

    ScriptedConfirmation confirmation({true});
    QVERIFY(RecordDecision(m_run, m_view, QStringLiteral("Liberado"), QStringLiteral("L")));
    QVERIFY(alerts.isEmpty());
    QCOMPARE(m_db->scalar(QStringLiteral("select str_definicao from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                 .toString(),
             QStringLiteral("L"));
    QCOMPARE(m_db->scalar(QStringLiteral("select str_cad_nome from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                 .toString(),
             storedName);
    QCOMPARE(m_db->scalar(QStringLiteral("select str_cad_numero from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                 .toString(),
             code == u"222" ? storedNumber : m_run.Record.str_cad_numero);

    if (code == u"222") {
        // The page shows the name as it came, less the override that would have turned its line around.
        QFile page(ReportFilePath());
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray bytes = page.readAll();
        QVERIFY(bytes.contains("&#1046;&#1059;&#1050; &#128512; AAAA"));
        QVERIFY(!bytes.contains("&#8238;"));
    }
}

void TestPipeline::xmlErrorAnswerStaysOnTheInputPage() {
    m_sandbox->SetFaults({QStringLiteral("status9=SENHA EXPIRADA")});
    start(QStringLiteral("529.982.247-25"), QStringLiteral("222"));
    AlertRecorder alerts;
    ScriptedComplement complement(true);

    ConsultarClicked(m_run, m_view);

    QVERIFY(alerts.isEmpty());
    QCOMPARE(m_view.m_page, WorkflowPage::Input);
    QVERIFY(m_view.m_closeEnabled);
    QVERIFY(!m_run.wUmClick);
    // The error page is shown like any report.
    QCOMPARE(m_view.m_reports, QStringList{ReportFilePath()});
    QCOMPARE(auditCount(QStringLiteral("%|Resultado:Não Consultado|Via:XML|")), 1);
    // The error answer is stored at once, with its status.
    QCOMPARE(m_db->scalar(QStringLiteral("select str_constamrestricoes from tbl_retornoconsultasserasa "
                                         "where n_id_consulta = 1"))
                 .toString(),
             QStringLiteral("9"));
    // A "Não Consultado" attempt does not block the next one.
    m_sandbox->SetFaults();
    ConsultarClicked(m_run, m_view);
    QVERIFY(alerts.isEmpty());
    QCOMPARE(m_view.m_page, WorkflowPage::Decision);
    QCOMPARE(m_view.m_reports.size(), 2);
}

void TestPipeline::repeatWithinTheHour_data() {
    QTest::addColumn<QStringList>("earlier");
    // How long ago each entry was written, in seconds; keys follow the list's order.
    QTest::addColumn<QList<int>>("ages");
    // "": the consultation goes; "hour": refused by the one-hour rule; otherwise refused while another
    // station's is pending, with the time left as the message tells it.
    QTest::addColumn<QString>("refusal");
    const QString same = QStringLiteral("CPF/CNPJ:529.982.247-25|Consulta:222 - Localização e Cadastro|");
    const QString sentXml = same + "Resultado:Enviada|Via:XML|";
    const QString sentSock = same + "Resultado:Enviada|Via:Sock|";
    QTest::newRow("same, 30 minutes ago") << QStringList{same + "Resultado:Consultado|Via:XML|"} << QList<int>{1800}
                                          << "hour";
    QTest::newRow("same, 2 hours ago") << QStringList{same + "Resultado:Consultado|Via:XML|"} << QList<int>{7200}
                                       << "";
    QTest::newRow("same, not consulted") << QStringList{same + "Resultado:Não Consultado|Via:XML|"}
                                         << QList<int>{300} << "";
    QTest::newRow("same, refused repeat")
        << QStringList{same + "Resultado:Bloqueio por execução em sequencia|"} << QList<int>{300} << "";
    QTest::newRow("other type")
        << QStringList{QStringLiteral("CPF/CNPJ:529.982.247-25|Consulta:353 - Score Boa Vista Pessoa Física|"
                                      "Resultado:Consultado|Via:XML|")}
        << QList<int>{300} << "";
    QTest::newRow("other document") << QStringList{QStringLiteral("CPF/CNPJ:111.444.777-35|Consulta:222 - "
                                                                  "Localização e Cadastro|Resultado:Consultado|Via:XML|")}
                                    << QList<int>{300} << "";
    // Sent by another station and not answered yet: its answer may still come (XML waits 120 s at most,
    // the socket 270 s), and a refused repeat meanwhile does not change that.
    QTest::newRow("sent over XML 1 minute ago") << QStringList{sentXml} << QList<int>{60} << "1 minuto";
    QTest::newRow("sent, then a refused repeat")
        << QStringList{sentXml, same + "Resultado:Bloqueio por execução em sequencia|"} << QList<int>{60, 30}
        << "1 minuto";
    QTest::newRow("sent over XML 3 minutes ago") << QStringList{sentXml} << QList<int>{180} << "";
    QTest::newRow("sent by socket 3 minutes ago") << QStringList{sentSock} << QList<int>{180} << "2 minutos";
    QTest::newRow("sent by socket 5 minutes ago") << QStringList{sentSock} << QList<int>{300} << "";
    // An outcome settles the consultation sent before it: a failure frees it, a performed one blocks.
    QTest::newRow("sent, then failed") << QStringList{sentXml, same + "Resultado:Falha na consulta|Via:XML|"}
                                       << QList<int>{20, 10} << "";
    QTest::newRow("sent, then not consulted") << QStringList{sentXml, same + "Resultado:Não Consultado|Via:XML|"}
                                              << QList<int>{20, 10} << "";
    QTest::newRow("sent, then consulted") << QStringList{sentXml, same + "Resultado:Consultado|Via:XML|"}
                                          << QList<int>{20, 10} << "hour";
    QTest::newRow("failed, then sent again") << QStringList{sentXml, same + "Resultado:Falha na consulta|Via:XML|",
                                                            sentXml}
                                             << QList<int>{50, 40, 10} << "2 minutos";
}

void TestPipeline::repeatWithinTheHour() {
    QFETCH(QStringList, earlier);
    QFETCH(QList<int>, ages);
    QFETCH(QString, refusal);
    // Written by another operator at another station.
    for (qsizetype i = 0; i < earlier.size(); ++i)
        m_db->exec(QStringLiteral("insert into tbl_log_auditoria (id_log, operacao, dados, n_codigooperador, dh_acao, "
                                  "estacao) values ((select rn_id_sequencial from std_generator_id_char("
                                  "'TBL_LOG_AUDITORIA', 'ID_LOG', '')), 'O', '%1', 1, "
                                  "dateadd(%2 second to current_timestamp), 'CAIXA-07')")
                       .arg(QString(earlier[i]).replace(u'\'', QStringLiteral("''")))
                       .arg(-ages[i]));
    start(QStringLiteral("529.982.247-25"), QStringLiteral("222"));
    AlertRecorder alerts;
    ScriptedComplement complement(true);

    ConsultarClicked(m_run, m_view);

    const QString refusedEntry = QStringLiteral("CPF/CNPJ:529.982.247-25|Consulta:222 - Localização e Cadastro|"
                                                "Resultado:Bloqueio por execução em sequencia|");
    if (!refusal.isEmpty()) {
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().message,
                 refusal == u"hour"
                     ? QStringLiteral("Atenção!\r\rNão é permitido consultar o mesmo \"CPF/CNPJ:529.982.247-25\", para "
                                      "mesmo código de consulta \"222 - Localização e Cadastro\" dentro do período de 1 "
                                      "hora !!!")
                     : QStringLiteral("Atenção!\r\rO \"CPF/CNPJ:529.982.247-25\", para o código de consulta \"222 - "
                                      "Localização e Cadastro\", está sendo consultado em outra estação; tente "
                                      "novamente em até ") +
                           refusal + u'.');
        QCOMPARE(m_view.m_page, WorkflowPage::Input);
        QVERIFY(!m_run.wUmClick);
        QVERIFY(sent() == 0);
        QCOMPARE(trail(), earlier + QStringList{refusedEntry});
    } else {
        QVERIFY2(alerts.isEmpty(), alerts.isEmpty() ? "" : qPrintable(alerts.last().message));
        QCOMPARE(m_view.m_page, WorkflowPage::Decision);
        QCOMPARE(sent(), 1);
    }
}

void TestPipeline::entriesAreTakenInKeyOrder() {
    // Another station's "Enviada" and the failure that settled it, lying in the table the other way round
    // (the failure stored first, with the larger key), and the trail is read in the order the rows lie:
    // taken in that order, the consultation would look still pending and be refused.
    const QString same = QStringLiteral("CPF/CNPJ:529.982.247-25|Consulta:222 - Localização e Cadastro|");
    const QString nextKey = QStringLiteral("select rn_id_sequencial from std_generator_id_char('TBL_LOG_AUDITORIA', "
                                           "'ID_LOG', '')");
    const int sentKey = m_db->scalar(nextKey).toInt();
    const int failedKey = m_db->scalar(nextKey).toInt();
    const auto write = [&](int key, const QString& text, int age) {
        m_db->exec(QStringLiteral("insert into tbl_log_auditoria (id_log, operacao, dados, n_codigooperador, dh_acao) "
                                  "values (%1, 'O', '%2', 1, dateadd(%3 second to current_timestamp))")
                       .arg(key)
                       .arg(text)
                       .arg(-age));
    };
    write(failedKey, same + QStringLiteral("Resultado:Falha na consulta|Via:XML|"), 10);
    write(sentKey, same + QStringLiteral("Resultado:Enviada|Via:XML|"), 20);
    start(QStringLiteral("529.982.247-25"), QStringLiteral("222"));
    AlertRecorder alerts;
    ScriptedComplement complement(true);

    ConsultarClicked(m_run, m_view);

    QVERIFY2(alerts.isEmpty(), alerts.isEmpty() ? "" : qPrintable(alerts.last().message));
    QCOMPARE(m_view.m_page, WorkflowPage::Decision);
    QCOMPARE(sent(), 1);
}

void TestPipeline::wildcardsInTheItemMatchOnlyThemselves() {
    // "%" and "_" in the type's description must not turn the repeat check into a search.
    m_db->exec(QStringLiteral("update tbl_tarifa_consulta_scpc set str_descricao = 'Localização_% Cadastro' "
                              "where str_codigo_scpc = '222' and str_fisico_juridico = 'F'"));
    m_db->exec(QStringLiteral("insert into tbl_log_auditoria (id_log, operacao, dados, n_codigooperador, dh_acao) "
                              "values (900002, 'O', 'CPF/CNPJ:529.982.247-25|Consulta:222 - LocalizaçãoXYZ Cadastro|"
                              "Resultado:Consultado|Via:XML|', 1, current_timestamp - 0.001)"));
    start(QStringLiteral("529.982.247-25"), QStringLiteral("222"));
    AlertRecorder alerts;
    ScriptedComplement complement(true);
    ConsultarClicked(m_run, m_view);
    QVERIFY2(alerts.isEmpty(), alerts.isEmpty() ? "" : qPrintable(alerts.last().message));
    QCOMPARE(m_view.m_page, WorkflowPage::Decision);

    // The same text, written literally, is still a repeat.
    m_run.wUmClick = false;
    m_view.ShowPage(WorkflowPage::Input, SlideDirection::Normal);
    m_sandbox->SetFaults();
    ConsultarClicked(m_run, m_view);
    QCOMPARE(alerts.count(), 1);
    QVERIFY(alerts.last().message.startsWith(QStringLiteral("Atenção!")));
}

// Memory running out, a library's own exception, a thread the system refuses: in the channel or in the
// decision's write, the operator reads what happened, the window stays usable, and closing it still
// marks the host's row.
void TestPipeline::unexpectedFailureKeepsTheWindowAndTheRow_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("told");
    const QList<std::pair<const char*, QString>> kinds{
        {"bad_alloc", QStringLiteral("A memória do computador acabou e a operação foi interrompida. Feche outros "
                                     "programas e tente novamente")},
        {"runtime_error", QStringLiteral("Houve uma falha interna inesperada no módulo (vetor fora do intervalo) e a "
                                         "operação foi interrompida. Tente novamente; se continuar, avise o suporte.")},
        {"system_error", QStringLiteral("O sistema operacional recusou um recurso ao módulo (thread: ")},
        {"not a std::exception", QStringLiteral("Houve uma falha interna inesperada no módulo e a operação foi "
                                                "interrompida. Tente novamente; se continuar, avise o suporte.")},
    };
    for (const char* place : {"channel", "decision"})
        for (const auto& [kind, told] : kinds)
            QTest::addRow("%s, %s", place, kind) << QString::fromLatin1(kind) << QString::fromLatin1(place) << told;
}

void TestPipeline::unexpectedFailureKeepsTheWindowAndTheRow() {
    QFETCH(QString, kind);
    QFETCH(QString, place);
    QFETCH(QString, told);
    start(QStringLiteral("529.982.247-25"), QStringLiteral("222"));
    AlertRecorder alerts;
    ScriptedComplement complement(true);
    const QString prefix = QStringLiteral("CPF/CNPJ:529.982.247-25|Consulta:") + m_view.ChosenQueryTypeText() + u'|';

    if (place == u"channel") {
        m_run.Channels.SetHttpTransport(std::make_unique<RaisingTransport>(kind));
        ConsultarClicked(m_run, m_view);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().kind, QStringLiteral("error"));
        QVERIFY2(alerts.last().message.startsWith(told), qPrintable(alerts.last().message));
        QVERIFY(!m_run.wUmClick);
        QCOMPARE(m_view.m_page, WorkflowPage::Input);
        QVERIFY(m_view.m_closeEnabled);
        QCOMPARE(trail(), (QStringList{prefix + QStringLiteral("Resultado:Enviada|Via:XML|"),
                                       prefix + QStringLiteral("Resultado:Falha na consulta|Via:XML|")}));
        const QJsonObject logged = lastLogEntry();
        QCOMPARE(logged.value(QStringLiteral("situacao")).toString(), kLogFailed);
        QCOMPARE(logged.value(QStringLiteral("mensagem")).toString(), alerts.last().message);

        // The window is still usable: the next try goes out and is answered.
        m_run.Channels.SetHttpTransport(nullptr);
        ConsultarClicked(m_run, m_view);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(m_view.m_page, WorkflowPage::Decision);
    } else {
        ConsultarClicked(m_run, m_view);
        QCOMPARE(m_view.m_page, WorkflowPage::Decision);
        ScriptedConfirmation confirmation({true});
        {
            const ScopedDecisionWriter failing([&kind](const ConsultationRecord&, int, const QString&) -> int {
                RaiseUnexpected(kind);
            });
            QVERIFY(!RecordDecision(m_run, m_view, QStringLiteral("Liberado"), QStringLiteral("L")));
        }
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().kind, QStringLiteral("error"));
        QVERIFY2(alerts.last().message.startsWith(told), qPrintable(alerts.last().message));
        QVERIFY(alerts.last().message.endsWith(QStringLiteral("A decisão não foi gravada. Tente novamente ou feche a "
                                                              "janela para sair sem gravá-la.")));
        QVERIFY(!m_run.DecisionWritten);
        QCOMPARE(m_view.m_page, WorkflowPage::Decision);
        QVERIFY(m_view.m_closeEnabled);
    }

    // The operator leaves: the row is marked as on every other way out.
    QVERIFY(processed() != QStringLiteral("S"));
    FinishRun(m_run);
    QCOMPARE(processed(), QStringLiteral("S"));
}

void TestPipeline::failureFreesTheRetryAtOnce_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("via");
    QTest::addColumn<QString>("message");
    QTest::newRow("xml, http 404") << "222" << "http404" << "Via:XML|" << "404";
    QTest::newRow("xml, no answer in time") << "222" << "slow=3" << "Via:XML|" << "não respondeu";
    QTest::newRow("socket, peer closes mid-line") << "205" << "tcp-close-mid-line" << "Via:Sock|" << "";
    // Stopped at the limit this test sets (1 MB), as the default would stop it at 32 MB.
    QTest::newRow("xml, an answer that never ends") << "222" << "endless" << "Via:XML|" << "passou de 1 MB, o máximo";
    QTest::newRow("xml, an answer announced past the limit")
        << "222" << QStringLiteral("big=%1").arg(2 << 20) << "Via:XML|" << "tem 2,0 MB, mais do que os 1 MB";
}

void TestPipeline::failureFreesTheRetryAtOnce() {
    QFETCH(QString, code);
    QFETCH(QString, fault);
    QFETCH(QString, via);
    QFETCH(QString, message);
    m_sandbox->SetFaults({fault});
    const ScopedXmlTimeouts shortWait({5000, 1000});
    const ScopedEnvironment smallLimit(kXmlAnswerLimitVariable, "1");
    start(QStringLiteral("529.982.247-25"), code);
    AlertRecorder alerts;
    ScriptedComplement complement(true);

    ConsultarClicked(m_run, m_view);

    QCOMPARE(alerts.count(), 1);
    QCOMPARE(alerts.last().kind, QStringLiteral("error"));
    QVERIFY2(alerts.last().message.contains(message), qPrintable(alerts.last().message));
    // The store's IT reads in the request log what the operator was told.
    QCOMPARE(lastLogEntry().value(QStringLiteral("situacao")).toString(), kLogFailed);
    QCOMPARE(lastLogEntry().value(QStringLiteral("mensagem")).toString(), alerts.last().message);
    QVERIFY(!m_run.wUmClick);
    QCOMPARE(m_view.m_page, WorkflowPage::Input);
    QVERIFY(m_view.m_reports.isEmpty());
    const QString prefix = QStringLiteral("CPF/CNPJ:529.982.247-25|Consulta:") + m_view.ChosenQueryTypeText() + u'|';
    QCOMPARE(trail(), (QStringList{prefix + QStringLiteral("Resultado:Enviada|") + via,
                                   prefix + QStringLiteral("Resultado:Falha na consulta|") + via}));
    QCOMPARE(sent(), 1);

    // The operator tries again at once, and the bureau answers this time.
    m_sandbox->SetFaults();
    ConsultarClicked(m_run, m_view);
    QVERIFY2(alerts.count() == 1, qPrintable(alerts.last().message));
    QCOMPARE(m_view.m_page, WorkflowPage::Decision);
    QCOMPARE(sent(), 2);
    QCOMPARE(trail().mid(2), (QStringList{prefix + QStringLiteral("Resultado:Enviada|") + via,
                                          prefix + QStringLiteral("Resultado:Consultado|") + via}));
}

// Another station holds the chosen type (frozen in the middle of its reservation): this one waits as long
// as the setting allows, or until the module is told to end, and stops there with nothing sent or
// written; the operator may try again at once, and once the type is free the consultation goes.
void TestPipeline::heldTypeStopsBeforeAnythingIsSent_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("closing");
    QTest::addColumn<QString>("message");
    const QString busy = QStringLiteral("Outra estação está consultando este tipo de consulta neste momento; tente "
                                        "novamente em alguns segundos.");
    const QString closing = QStringLiteral("A consulta não foi enviada ao bureau: o módulo está sendo encerrado.");
    QTest::newRow("xml, the wait runs out") << "222" << false << busy;
    QTest::newRow("socket, the wait runs out") << "205" << false << busy;
    QTest::newRow("xml, the module ends meanwhile") << "222" << true << closing;
}

void TestPipeline::heldTypeStopsBeforeAnythingIsSent() {
    QFETCH(QString, code);
    QFETCH(bool, closing);
    QFETCH(QString, message);
    start(QStringLiteral("529.982.247-25"), code);
    AlertRecorder alerts;
    ScriptedComplement complement(true);
    {
        const ScopedEnvironment wait("SCPC_RESERVATION_WAIT_SECONDS", closing ? "120" : "1");
        TypeHolder holder(m_db->alias(), QStringLiteral("F"), code);
        QVERIFY(holder.Holding());
        std::optional<ApplicationQuitting> quitting;
        if (closing)
            quitting.emplace(300);
        ConsultarClicked(m_run, m_view);
    }
    QCOMPARE(alerts.count(), 1);
    QCOMPARE(alerts.last().message, message);
    QVERIFY(!m_run.wUmClick);
    QCOMPARE(m_view.m_page, WorkflowPage::Input);
    QCOMPARE(sent(), 0);
    QCOMPARE(trail(), QStringList());

    ConsultarClicked(m_run, m_view);
    QVERIFY2(alerts.count() == 1, qPrintable(alerts.last().message));
    QCOMPARE(m_view.m_page, WorkflowPage::Decision);
    QCOMPARE(sent(), 1);
}

// The module told to end while the bureau still holds the answer: the request is on the trail, no
// outcome follows it, and the same consultation is refused until the channel's wait has passed.
void TestPipeline::endedWhileTheBureauAnswersKeepsTheRetryWaiting_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("via");
    QTest::addColumn<int>("waitSeconds");
    QTest::newRow("xml") << "222" << "Via:XML|" << 120;
    QTest::newRow("socket") << "205" << "Via:Sock|" << 270;
}

void TestPipeline::endedWhileTheBureauAnswersKeepsTheRetryWaiting() {
    QFETCH(QString, code);
    QFETCH(QString, via);
    QFETCH(int, waitSeconds);
    QCOMPARE(PendingWaitSeconds(via == u"Via:XML|"), waitSeconds);
    m_sandbox->SetFaults({QStringLiteral("slow=3"), QStringLiteral("tcp-slow=3")});
    start(QStringLiteral("529.982.247-25"), code);
    AlertRecorder alerts;
    ScriptedComplement complement(true);
    {
        // The module is told to end once the request has reached the bureau.
        const test::ApplicationQuitting quitting(60000);
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [this] {
            if (sent() > 0)
                QCoreApplication::exit(0);
        });
        watch.start(20);
        ConsultarClicked(m_run, m_view);
    }
    QCOMPARE(m_view.m_page, WorkflowPage::Input);
    const QString prefix = QStringLiteral("CPF/CNPJ:529.982.247-25|Consulta:") + m_view.ChosenQueryTypeText() + u'|';
    const QString sentEntry = prefix + QStringLiteral("Resultado:Enviada|") + via;
    QCOMPARE(trail(), QStringList{sentEntry});
    QCOMPARE(sent(), 1);
    QVERIFY(alerts.last().message.contains(QStringLiteral("encerrado")));

    // Another start of the module, within the wait: refused as a repeat, nothing sent.
    m_sandbox->SetFaults();
    m_run = ConsultationRun{};
    m_view = HeadlessView{};
    start(QStringLiteral("529.982.247-25"), code);
    alerts.clear();
    ConsultarClicked(m_run, m_view);
    QCOMPARE(alerts.count(), 1);
    QVERIFY(alerts.last().message.startsWith(QStringLiteral("Atenção!")));
    QCOMPARE(sent(), 1);
    QCOMPARE(trail(), (QStringList{sentEntry, prefix + kRepeatRefusedResult}));

    // Once the wait has passed the consultation may go again.
    m_db->exec(QStringLiteral("update tbl_log_auditoria set dh_acao = dateadd(%1 second to dh_acao) where dados = '%2'")
                   .arg(-(waitSeconds + 1))
                   .arg(sentEntry));
    ConsultarClicked(m_run, m_view);
    QCOMPARE(alerts.count(), 1);
    QCOMPARE(m_view.m_page, WorkflowPage::Decision);
    QCOMPARE(sent(), 2);
}

void TestPipeline::secondClickWhilePendingIsIgnored() {
    start(QStringLiteral("529.982.247-25"), QStringLiteral("222"));
    AlertRecorder alerts;
    ScriptedComplement complement(true);
    m_run.wUmClick = true;
    ConsultarClicked(m_run, m_view);
    QVERIFY(complement.requests().isEmpty());
    QVERIFY(sent() == 0);
    QVERIFY(alerts.isEmpty());
}

void TestPipeline::goingBackFromTheComplementStopsSilently() {
    start(QStringLiteral("529.982.247-25"), QStringLiteral("222"));
    AlertRecorder alerts;
    ScriptedComplement complement(false);
    ConsultarClicked(m_run, m_view);
    QCOMPARE(complement.requests().size(), 1);
    QVERIFY(alerts.isEmpty());
    QVERIFY(sent() == 0);
    QCOMPARE(auditCount(QStringLiteral("%")), 0);
    QCOMPARE(m_view.m_page, WorkflowPage::Input);
}

void TestPipeline::lostDatabaseShowsTheErrorAndKeepsTheRow() {
    start(QStringLiteral("529.982.247-25"), QStringLiteral("222"));
    AlertRecorder alerts;
    // The database goes away while the operator fills in the complementary data.
    ScriptedComplement complement(true, [this](ComplementData&) {
        WriteConnectionFile(m_db->alias(), QString(), m_db->dir() + QStringLiteral("/sumiu.fdb"));
    });
    ConsultarClicked(m_run, m_view);
    QCOMPARE(alerts.count(), 1);
    QCOMPARE(alerts.last().kind, QStringLiteral("error"));
    QVERIFY(!m_run.wUmClick);
    QCOMPARE(m_view.m_page, WorkflowPage::Input);
    QVERIFY(sent() == 0);
    WriteConnectionFile(m_db->alias(), QString(), m_db->databasePath());
    QVERIFY(m_db->scalar(QStringLiteral("select str_definicao from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                .isNull());
    QCOMPARE(auditCount(QStringLiteral("%")), 0);
}

// The database refuses the outcome's audit entry: the operator goes on as usual, and the request log
// tells the store's IT which entry is missing and why.
void TestPipeline::unwrittenAuditEntryIsInTheRequestLog() {
    m_db->exec(QStringLiteral("create exception auditoria_recusada 'auditoria recusada pelo teste'"));
    m_db->exec(QStringLiteral("create trigger recusa_consultado for tbl_log_auditoria before insert as begin "
                              "if (new.dados like '%Resultado:Consultado%') then exception auditoria_recusada; end"));
    QDir(RequestLogDirectory()).removeRecursively();
    start(QStringLiteral("529.982.247-25"), QStringLiteral("205"));
    AlertRecorder alerts;
    ScriptedComplement complement(true);
    ConsultarClicked(m_run, m_view);
    QVERIFY(alerts.isEmpty());
    QCOMPARE(m_view.m_page, WorkflowPage::Decision);
    QCOMPARE(auditCount(QStringLiteral("%Resultado:Consultado%")), 0);

    QFile log(QDir(RequestLogDirectory()).filePath(kRequestLogFileName));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QStringList situations;
    QString message;
    while (!log.atEnd()) {
        const QJsonObject entry = QJsonDocument::fromJson(log.readLine()).object();
        situations << entry.value(u"situacao").toString();
        if (entry.value(u"situacao").toString() == kLogAuditNotWritten) {
            QCOMPARE(entry.value(u"canal").toString(), QStringLiteral("Socket"));
            message = entry.value(u"mensagem").toString();
        }
    }
    QCOMPARE(situations, (QStringList{kLogAnswered, kLogAuditNotWritten}));
    QVERIFY2(message.contains(QStringLiteral("Resultado:Consultado|Via:Sock|")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("auditoria recusada pelo teste")), qPrintable(message));
}

void TestPipeline::storedConsultationIsShownAgain_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("pageText");
    QTest::newRow("xml person") << "1" << "529.982.247-25" << "";
    QTest::newRow("socket person") << "2" << "123.456.789-09" << "MARIA APARECIDA";
    QTest::newRow("xml company") << "3" << "11.222.333/0001-81" << "";
    QTest::newRow("socket company") << "4" << "45.723.174/0001-10" << "PADARIA PAO DOURADO";
}

void TestPipeline::storedConsultationIsShownAgain() {
    QFETCH(QString, number);
    QFETCH(QString, document);
    QFETCH(QString, pageText);
    const QString rowBefore = m_db->scalar(QStringLiteral("select coalesce(str_definicao, '-') || "
                                                          "coalesce(str_cad_nome, '-') from tbl_retornoconsultasserasa "
                                                          "where n_id_consulta = 1")).toString();
    StartRun(m_run, m_view, {QStringLiteral("1"), QStringLiteral("5"), m_db->alias(), QString(),
                             QStringLiteral("Resultado"), QStringLiteral("1"), number});
    QCOMPARE(m_view.DocumentText(), document);
    QCOMPARE(m_view.DocumentIsCpf(), document.size() == 14);
    QCOMPARE(m_view.m_reports, QStringList{ReportFilePath()});
    QFile page(ReportFilePath());
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromLatin1(page.readAll());
    QVERIFY(html.contains(pageText));
    QVERIFY(!html.contains(QStringLiteral("MENSAGEM DE ERRO")));
    // Nothing but the processed mark at the end may reach the host's row.
    QCOMPARE(m_db->scalar(QStringLiteral("select coalesce(str_definicao, '-') || coalesce(str_cad_nome, '-') "
                                         "from tbl_retornoconsultasserasa where n_id_consulta = 1")).toString(),
             rowBefore);
    QVERIFY(m_sandbox->Requests().size() == m_requestsBefore);
}

void TestPipeline::storedConsultationFailuresEndTheStart_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "999" << "Consulta não efetuada ou não houve retorno da consulta !!!";
    QTest::newRow("not a number") << "12a" << "12a";
    QTest::newRow("broken xml") << "1" << "";
}

void TestPipeline::storedConsultationFailuresEndTheStart() {
    QFETCH(QString, number);
    QFETCH(QString, message);
    if (QTest::currentDataTag() == QByteArrayLiteral("broken xml"))
        m_db->exec(QStringLiteral("update tbl_historicoconsultasserasa set m_stringdedados = '<SPCA-XML><RESPOSTA>' "
                                  "where n_codigoconsulta = 1"));
    try {
        StartRun(m_run, m_view, {QStringLiteral("1"), QStringLiteral("5"), m_db->alias(), QString(),
                                 QStringLiteral("Resultado"), QStringLiteral("1"), number});
        QFAIL("the start went on");
    } catch (const ScpcError& error) {
        QVERIFY2(!error.message().isEmpty(), "no message");
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    QVERIFY(!QFile::exists(ReportFilePath()));
}

QTEST_MAIN(TestPipeline)
#include "tst_pipeline.moc"
