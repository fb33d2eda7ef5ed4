// The host's database on the Firebird server lost in the middle of a consultation, as a store loses it:
// the server stopped, or the network between gone silent (a hop on loopback plays both). Every step that
// needs the database ends within its wait, the operator is told which part failed and what to do, and
// the host's row is still marked processed at close once the server is back.
#include "AlertRecorder.h"
#include "FirebirdServer.h"
#include "LoopbackProxy.h"
#include "ScopedEnvironment.h"
#include "ScriptedDialogs.h"
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "harness/BureauSandbox.h"
#include "harness/HeadlessRun.h"
#include "harness/HeadlessView.h"
#include "harness/TestDb.h"
#include "workflow/ConsultationRun.h"
#include "workflow/Pipeline.h"
#include "workflow/ReportDisplay.h"
#include "workflow/Startup.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

Q_DECLARE_METATYPE(scpc::test::LoopbackProxy::Mode)

namespace {

// Generous: each step waits 2 s here; the point is that nothing waits for ever, as it used to.
constexpr qint64 kNotStuckMs = 30000;

} // namespace

class TestServerLost : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lostBeforeTheReservation_data();
    void lostBeforeTheReservation();
    void lostAtTheDecision_data();
    void lostAtTheDecision();

private:
    void lossRows();
    QVariant rowValue(const QString& column) const {
        return m_db->scalar(
            QStringLiteral("select %1 from tbl_retornoconsultasserasa where n_id_consulta = 1").arg(column));
    }

    std::unique_ptr<BureauSandbox> m_sandbox;
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<LoopbackProxy> m_proxy;
    QTemporaryDir m_programDir;
    ScopedProgramDirectory m_programDirSeam{m_programDir.path()};
    ScopedReportPause m_noPause{0};
    ScopedEnvironment m_connectWait{"SCPC_DB_CONNECT_SECONDS", "2"};
    ScopedEnvironment m_statementWait{"SCPC_DB_STATEMENT_SECONDS", "2"};
    ConsultationRun m_run;
    HeadlessView m_view;
    qsizetype m_requestsBefore = 0;
};

void TestServerLost::initTestCase() {
    if (FirebirdServer().host.isEmpty())
        QSKIP("no Firebird server was started for this run (the test command starts one)");
    m_sandbox = std::make_unique<BureauSandbox>();
}

void TestServerLost::init() {
    m_db = std::make_unique<TestDb>();
    m_sandbox->PointXmlAddress(*m_db);
    m_sandbox->PointSocket(*m_db);
    // The watchdog looks through the embedded engine, which would take the file away from the server.
    m_db->setStatementLimit(24 * 3600);
    m_proxy = std::make_unique<LoopbackProxy>(3050);
    WriteConnectionFile(m_db->alias(), QStringLiteral("127.0.0.1/%1").arg(m_proxy->port()), m_db->databasePath(),
                        QStringLiteral("SYSDBA"), FirebirdServer().password);
    m_run = ConsultationRun{};
    m_view = HeadlessView{};
    const QString failure = StartHeadlessRun(m_run, m_view, HostArguments(m_db->alias()),
                                             QStringLiteral("529.982.247-25"), QStringLiteral("222"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_requestsBefore = m_sandbox->Requests().size();
}

void TestServerLost::cleanup() {
    // The database copy is the server's until its last attachment is gone.
    m_proxy.reset();
    m_db.reset();
}

void TestServerLost::lossRows() {
    QTest::addColumn<LoopbackProxy::Mode>("lost");
    QTest::newRow("server stopped") << LoopbackProxy::Mode::Gone;
    QTest::newRow("port silent") << LoopbackProxy::Mode::Silent;
}

void TestServerLost::lostBeforeTheReservation_data() {
    lossRows();
}

// Lost while the operator fills in the complementary data: the consultation stops before anything
// leaves, saying so, and the window is ready for another try.
void TestServerLost::lostBeforeTheReservation() {
    QFETCH(LoopbackProxy::Mode, lost);
    AlertRecorder alerts;
    ScriptedComplement complement(true, [this, lost](ComplementData&) { m_proxy->setMode(lost); });
    QElapsedTimer elapsed;
    elapsed.start();
    ConsultarClicked(m_run, m_view);
    QVERIFY2(elapsed.elapsed() < kNotStuckMs, qPrintable(QString::number(elapsed.elapsed())));

    QCOMPARE(alerts.count(), 1);
    const QString message = alerts.last().message;
    QVERIFY2(message.startsWith(QStringLiteral("Não foi possível registrar a consulta no log de auditoria, e ela não "
                                               "foi enviada ao bureau. Tente novamente.")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Verifique se o servidor do banco de dados está ligado")),
             qPrintable(message));
    QCOMPARE(m_view.m_page, WorkflowPage::Input);
    QVERIFY(!m_run.wUmClick);
    QCOMPARE(m_sandbox->Requests().size(), m_requestsBefore);

    // The server back, closing marks the row.
    m_proxy->setMode(LoopbackProxy::Mode::Forward);
    FinishRun(m_run);
    QCOMPARE(rowValue(QStringLiteral("str_processado")).toString(), QStringLiteral("S"));
}

void TestServerLost::lostAtTheDecision_data() {
    lossRows();
}

// Lost between the report and the operator's decision: the write gives up within its wait and says
// the decision is not saved, a close meanwhile cannot mark the row and says so; once the server is back
// the decision is saved and the close marks the row.
void TestServerLost::lostAtTheDecision() {
    QFETCH(LoopbackProxy::Mode, lost);
    AlertRecorder alerts;
    {
        ScriptedComplement complement(true);
        ConsultarClicked(m_run, m_view);
    }
    QVERIFY2(alerts.isEmpty(), alerts.isEmpty() ? "" : qPrintable(alerts.last().message));
    QCOMPARE(m_view.m_page, WorkflowPage::Decision);

    m_proxy->setMode(lost);
    QElapsedTimer elapsed;
    elapsed.start();
    {
        ScriptedConfirmation confirmation({true});
        QVERIFY(!RecordDecision(m_run, m_view, QStringLiteral("Liberado"), QStringLiteral("L")));
    }
    QVERIFY2(elapsed.elapsed() < kNotStuckMs, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(alerts.count(), 1);
    QVERIFY2(alerts.last().message.contains(QStringLiteral("Verifique se o servidor do banco de dados está ligado")),
             qPrintable(alerts.last().message));
    QVERIFY(alerts.last().message.endsWith(QStringLiteral("A decisão não foi gravada. Tente novamente ou feche a "
                                                          "janela para sair sem gravá-la.")));
    QVERIFY(m_view.m_closeEnabled);

    elapsed.restart();
    QVERIFY_THROWS_EXCEPTION(ScpcError, FinishRun(m_run));
    QVERIFY2(elapsed.elapsed() < kNotStuckMs, qPrintable(QString::number(elapsed.elapsed())));

    m_proxy->setMode(LoopbackProxy::Mode::Forward);
    {
        ScriptedConfirmation confirmation({true});
        QVERIFY(RecordDecision(m_run, m_view, QStringLiteral("Liberado"), QStringLiteral("L")));
    }
    FinishRun(m_run);
    QCOMPARE(rowValue(QStringLiteral("str_definicao")).toString(), QStringLiteral("L"));
    QCOMPARE(rowValue(QStringLiteral("str_processado")).toString(), QStringLiteral("S"));
}

QTEST_MAIN(TestServerLost)
#include "tst_serverlost.moc"
