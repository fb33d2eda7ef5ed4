// Start-up cost: the module's process from start to a ready main window on the embedded demo
// database, and the database work of start-up next to a bare Qt SQL loop running the same statements.
//   bench_startup [runs]
#include "dao/DAO.Launch.h"
#include "dao/DAO.Services.h"
#include "harness/DirectSql.h"
#include "harness/TestDb.h"
#include "views/View.uSerasa.h"
#include "workflow/Launch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The statements of start-up (operator, store, seven configuration codes in the order start-up reads
// them), the data access's own texts and parameters.
QList<scpc::SqlStatement> startupStatements(int store, int operatorCode) {
    QList<scpc::SqlStatement> statements{scpc::OperatorNameStatement(operatorCode), scpc::StoreNameStatement(store)};
    for (int code : {130, 126, 127, 1391})
        statements.append(scpc::ConfigTextStatement(code));
    statements.append(scpc::ConfigFloatStatement(421));
    for (int code : {128, 129})
        statements.append(scpc::ConfigTextStatement(code));
    return statements;
}

// The same statements each on its own connection, with nothing of the module in between: the floor
// the module's start-up is held to.
void bareLoop(const QString& database, const QList<scpc::SqlStatement>& statements) {
    for (const scpc::SqlStatement& s : statements)
        scpc::harness::RunDirect(database, {s});
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 15;

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("BENCH.FDB"));
    scpc::harness::MakeDemoDatabase(database);
    QDir::setCurrent(dir.path());
    scpc::harness::WriteConnectionFile(QStringLiteral("BENCH"), QString(), database);
    const QStringList args{"1", "5", "BENCH", "52998224725", "Consulta", "0"};
    const QList<scpc::SqlStatement> statements = startupStatements(1, 5);

    // 1. The whole process: start to main window ready.
    QList<double> processMs;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SCPC_QUIT_WHEN_READY"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    for (int i = 0; i < runs; ++i) {
        QProcess module;
        module.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        module.start(scpc::harness::BinaryDir() + QStringLiteral("/ConsultaSCPC"), args);
        if (!module.waitForFinished(60000) || module.exitCode() != 0)
            qFatal("the module did not start cleanly: %s", module.readAllStandardError().constData());
        processMs.append(t.nsecsElapsed() / 1e6);
    }

    // 2. Start-up's database work inside one process, against the bare loop of the same statements.
    QList<double> startupMs, bareMs;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        {
            scpc::LaunchContext context = scpc::ReadLaunchArguments(args);
            scpc::FindOperator(context);
            scpc::StoreName(context);
            scpc::LoadStartupSettings(context.DatabaseName);
        }
        startupMs.append(t.nsecsElapsed() / 1e6);

        t.restart();
        bareLoop(database, statements);
        bareMs.append(t.nsecsElapsed() / 1e6);
    }

    // 3. The window's own FormCreate, for completeness.
    QList<double> formMs;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        scpc::TfrmSerasa form;
        form.FormCreate(args);
        formMs.append(t.nsecsElapsed() / 1e6);
    }

    const double s = median(startupMs), b = median(bareMs);
    std::printf("runs: %d (medians)\n", runs);
    std::printf("process start to main window ready : %8.2f ms\n", median(processMs));
    std::printf("FormCreate in process (window + db) : %8.2f ms\n", median(formMs));
    std::printf("start-up database work (module)     : %8.2f ms\n", s);
    std::printf("same statements, bare Qt SQL loop   : %8.2f ms\n", b);
    std::printf("ratio startup/bare-floor: %.2f (budget 1.2)\n", s / b);
    return 0;
}
