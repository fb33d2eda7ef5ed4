// The main window while the host's database (on the Firebird server) has gone silent under "Consultar":
// the window keeps painting, says within a few seconds what it waits for, and tells the operator when
// the wait is over; it never sits frozen and mute.
#include "AlertRecorder.h"
#include "Controls.h"
#include "FirebirdServer.h"
#include "LoopbackProxy.h"
#include "ScopedEnvironment.h"
#include "ScriptedDialogs.h"
#include "controller/Platform.h"
#include "harness/TestDb.h"
#include "views/ClickRect.h"
#include "views/View.uSerasa.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

class TestDatabaseWait : public QObject {
    Q_OBJECT
private slots:
    void silentServerIsSaidOnTheWindow() {
        const ServerInfo server = FirebirdServer();
        if (server.host.isEmpty())
            QSKIP("no Firebird server was started for this run (the test command starts one)");
        TestDb db;
        // The watchdog looks through the embedded engine, which would take the file away from the server.
        db.setStatementLimit(24 * 3600);
        LoopbackProxy proxy(3050);
        WriteConnectionFile(db.alias(), QStringLiteral("127.0.0.1/%1").arg(proxy.port()), db.databasePath(),
                            QStringLiteral("SYSDBA"), server.password);
        const ScopedEnvironment connectWait("SCPC_DB_CONNECT_SECONDS", "4");
        AlertRecorder alerts;
        ScriptedComplement complement(true);
        TfrmSerasa form;
        form.FormCreate({"1", "5", db.alias(), "52998224725", "Consulta", "1"});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* notice = control<QLabel>(form, "lbAguardeBanco");
        QVERIFY(!notice->isVisible());

        // What the window shows while the customer lookup waits, looked at from its own event loop.
        proxy.setMode(LoopbackProxy::Mode::Silent);
        int ticks = 0;
        bool shownDuringTheWait = false;
        QString shownText;
        QTimer looker;
        connect(&looker, &QTimer::timeout, &form, [&] {
            ++ticks;
            if (notice->isVisible()) {
                shownDuringTheWait = true;
                shownText = notice->text();
            }
        });
        looker.start(250);
        QElapsedTimer elapsed;
        elapsed.start();
        QTest::mouseClick(control<TClickRect>(form, "rtConsultar"), Qt::LeftButton);
        looker.stop();

        QVERIFY2(elapsed.elapsed() < 20000, qPrintable(QString::number(elapsed.elapsed())));
        // The loop turned all along (every quarter of a second), and the notice came after its moment.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY(shownDuringTheWait);
        QCOMPARE(shownText, QStringLiteral("Aguardando o banco de dados do sistema (até 4 segundos)…"));
        QVERIFY(!notice->isVisible());
        QCOMPARE(alerts.count(), 1);
        QVERIFY2(alerts.last().message.startsWith(QStringLiteral("Não foi possível procurar o cliente no banco de "
                                                                 "dados do sistema")),
                 qPrintable(alerts.last().message));

        proxy.setMode(LoopbackProxy::Mode::Forward);
        form.close();
        QCOMPARE(db.scalar("select str_processado from tbl_retornoconsultasserasa where n_id_consulta = 1").toString(),
                 QStringLiteral("S"));
    }

private:
    QTemporaryDir m_programDir;
    ScopedProgramDirectory m_programDirSeam{m_programDir.path()};
};

QTEST_MAIN(TestDatabaseWait)
#include "tst_databasewait.moc"
