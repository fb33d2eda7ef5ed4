// Start-up cost: the module's process from start to a ready main window on the embedded demo
// database, and the database work of start-up next to a bare Qt SQL loop running the same statements.
//   bench_startup [runs]
#include "dao/DAO.Connection.h"
#include "workflow/Launch.h"
#include "views/View.uSerasa.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The statements of start-up (operator, store, seven configuration codes), each on its own
// connection, with nothing of the module in between: the floor the module's start-up is held to.
void bareLoop(const QString& database) {
    struct Statement {
        QString sql;
        QVariant param;
    };
    QList<Statement> statements{
        {QStringLiteral("SELECT a.n_codigooperador, b.str_nome, b.f_funcionario FROM tbl_operador a LEFT JOIN "
                        "tbl_funcionario b ON a.n_codigofuncionario = b.n_codigofuncionario where a.n_codigooperador "
                        "= :p"),
         5},
        {QStringLiteral("SELECT l.str_razaosocial FROM TBL_LOJA L LEFT JOIN tbl_cidade c ON l.str_codigocidade = "
                        "c.str_codigocidade WHERE L.STR_Excluido = 'N' AND L.n_codigoloja = :p"),
         1}};
    for (int code : {130, 126, 127, 1391, 421, 128, 129})
        statements.append({QStringLiteral("select STR_RESPOTA, N_RESPOSTAFLOAT from TBL_CONFIGURACAO where "
                                          "N_CODIGOCONFIGURACAO = :p"),
                           code});
    int i = 0;
    for (const Statement& s : statements) {
        const QString name = QStringLiteral("bare%1").arg(i++);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
            db.setDatabaseName(database);
            db.setUserName(QStringLiteral("SYSDBA"));
            if (!db.open())
                qFatal("bare loop: cannot open %s", qPrintable(database));
            {
                QSqlQuery q(db);
                q.prepare(s.sql);
                q.bindValue(QStringLiteral(":p"), s.param);
                if (!q.exec())
                    qFatal("bare loop: statement failed");
                while (q.next()) {
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 15;

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("BENCH.FDB"));
    if (QProcess::execute(QStringLiteral(SCPC_SOURCE_DIR "/scripts/make-db"), {database}) != 0)
        qFatal("cannot build the demo database");
    QDir::setCurrent(dir.path());
    QFile ini(QStringLiteral("FDConnectionDefs_BENCH.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[BENCH]\r\nDatabase=%1\r\nServer=\r\nUser_Name=SYSDBA\r\nPassword=\r\n")
                  .arg(database)
                  .toUtf8());
    ini.close();
    const QStringList args{"1", "5", "BENCH", "52998224725", "Consulta", "0"};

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
        module.start(QStringLiteral(SCPC_BINARY_DIR "/ConsultaSCPC"), args);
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
        bareLoop(database);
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
