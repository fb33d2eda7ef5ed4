#include "AlertRecorder.h"
#include "Controls.h"
#include "ScriptedDialogs.h"
#include "controller/Platform.h"
#include "harness/BureauSandbox.h"
#include "harness/TestDb.h"
#include "htmlview/ReportView.h"
#include "views/ClickRect.h"
#include "views/SlidingPages.h"
#include "views/View.uSerasa.h"
#include "workflow/ReportDisplay.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

// The main window's wiring around a performed consultation: "Consultar" reaches the decision page, the
// decision buttons reach the confirmation and the host's row, and the window closes only once the
// decision is written. The rules themselves are tested headless with the pipeline.
class TestDecision : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_sandbox = std::make_unique<BureauSandbox>();
    }

    void decisionButtonsReachTheRow_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("letter");
        QTest::newRow("Liberar") << "rtLiberar" << "Liberado" << "L";
        QTest::newRow("Bloquear") << "rtBloquear" << "Bloqueado" << "B";
    }

    void decisionButtonsReachTheRow() {
        QFETCH(QString, button);
        QFETCH(QString, asked);
        QFETCH(QString, letter);
        TestDb db;
        m_sandbox->PointXmlAddress(db);
        ScopedReportPause noPause(0);
        AlertRecorder alerts;
        ScriptedComplement complement(true);
        TfrmSerasa form;
        reachDecisionPage(form, db);
        QVERIFY2(alerts.isEmpty(), alerts.isEmpty() ? "" : qPrintable(alerts.last().message));
        QVERIFY(!control<TClickRect>(form, "RectClose")->isEnabled());
        QVERIFY(!control<TClickRect>(form, "RectMinimize")->isEnabled());
        QVERIFY(!control<htmlview::TReportView>(form, "WebBrowser1")->Text().isEmpty());

        {
            // Going back from the confirmation keeps the page and writes nothing.
            ScriptedConfirmation back({false});
            QTest::mouseClick(control<TClickRect>(form, qPrintable(button)), Qt::LeftButton);
            QCOMPARE(back.asked(), QList<QString>{asked});
            QVERIFY(form.isVisible());
            QVERIFY(db.scalar("select str_definicao from tbl_retornoconsultasserasa where n_id_consulta = 1").isNull());
        }
        ScriptedConfirmation confirm({true});
        QTest::mouseClick(control<TClickRect>(form, qPrintable(button)), Qt::LeftButton);
        QCOMPARE(confirm.asked(), QList<QString>{asked});
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(db.scalar("select str_definicao from tbl_retornoconsultasserasa where n_id_consulta = 1").toString(),
                 letter);
        QCOMPARE(db.scalar("select str_processado from tbl_retornoconsultasserasa where n_id_consulta = 1").toString(),
                 QStringLiteral("S"));
    }

    // A decision that cannot be written (the database gone) never traps the operator: the close icon
    // answers again, a first close that cannot mark the row keeps the window for another try, and a
    // second close leaves.
    void failedWritesNeverTrapTheOperator() {
        TestDb db;
        m_sandbox->PointXmlAddress(db);
        ScopedReportPause noPause(0);
        AlertRecorder alerts;
        ScriptedComplement complement(true);
        TfrmSerasa form;
        reachDecisionPage(form, db);
        WriteConnectionFile(db.alias(), QString(), db.dir() + QStringLiteral("/sumiu.fdb"));

        ScriptedConfirmation confirm({true});
        QTest::mouseClick(control<TClickRect>(form, "rtLiberar"), Qt::LeftButton);
        QCOMPARE(alerts.count(), 1);
        QVERIFY(form.isVisible());
        auto* close = control<TClickRect>(form, "RectClose");
        QVERIFY(close->isEnabled());

        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(alerts.count(), 2);
        QVERIFY(alerts.last().message.contains(QStringLiteral("não foi marcada como processada")));
        QVERIFY(form.isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(alerts.count(), 2);
    }

    // The module told to end (a signal) while the close's database-error alert is open: the window goes
    // with the alert, not at a second signal.
    void terminationEndsEvenAnOpenCloseAlert() {
        TestDb db;
        TfrmSerasa form;
        form.FormCreate({"1", "5", db.alias(), "52998224725", "Consulta", "1"});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        WriteConnectionFile(db.alias(), QString(), db.dir() + QStringLiteral("/sumiu.fdb"));
        int shown = 0;
        ScopedAlertPresenter alertThatIsEnded([&](QObject*, const QString&, AlertKind) {
            ++shown;
            form.Terminate();
        });
        form.close();
        QCOMPARE(shown, 1);
        QTRY_VERIFY(!form.isVisible());
    }

private:
    void reachDecisionPage(TfrmSerasa& form, const TestDb& db) {
        form.FormCreate({"1", "5", db.alias(), "52998224725", "Consulta", "1"});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* types = control<QComboBox>(form, "cbConsultas");
        types->setCurrentIndex(types->findText(QStringLiteral("222"), Qt::MatchStartsWith));
        QTest::mouseClick(control<TClickRect>(form, "rtConsultar"), Qt::LeftButton);
        QTRY_COMPARE(control<TSlidingPages>(form, "TabControl1")->currentIndex(), 1);
    }

    std::unique_ptr<BureauSandbox> m_sandbox;
    QTemporaryDir m_programDir;
    ScopedProgramDirectory m_programDirSeam{m_programDir.path()};
};

QTEST_MAIN(TestDecision)
#include "tst_decision.moc"
