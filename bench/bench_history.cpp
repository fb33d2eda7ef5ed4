// Years of history cost nothing: the same work on a busy store's host database after three years
// (bench/make-history-db: a million audit entries with a few thousand in the last hour, 200,000
// consultation rows and stored consultations, 100,000 customers of each kind) and on the demo's small
// tables, each figure held against the same on the small ones:
//   - the whole consultation, headless as the operator drives it, over both channels (XML 222, socket
//     205, the bureau sandbox on loopback): customer lookup, the reservation with its repeat check, the
//     exchange, the report, the audit entries, "Liberado" confirmed and the host's row written;
//   - start-up: the window's start-up work (operator, store, settings, type list), the database kept
//     open as the host keeps it all day;
//   - result mode: the same start-up showing stored consultation 1 (read, rendered, shown).
// Both are also timed as the module's whole process from start to a ready window, printed beside: the
// process start is the same on both databases, and result mode's process waits out the 2 s pause after
// its page, so those figures say little about the database and carry no budget.
//
// The history database takes a few minutes to generate, so it is kept in the build folder
// (bench-data/history-<stamp>.fdb, the stamp following the schema, the demo seed and the scripts that
// build it), and every run works on a copy of it, with the last hour's entries added just before.
//
//   bench_history [rounds [runs]]          default 30 consultation rounds, 9 process runs
//   BENCH_HISTORY_DB=FILE bench_history    keep the generated database at FILE instead
//   BENCH_BREAKDOWN=1 bench_history [rounds]  the consultation's steps on each database, each timed
#include "controller/Platform.h"
#include "dao/DAO.Records.h"
#include "dao/DAO.Services.h"
#include "harness/BureauSandbox.h"
#include "harness/DirectSql.h"
#include "harness/HeadlessRun.h"
#include "harness/HeadlessView.h"
#include "harness/TestDb.h"
#include "workflow/ChannelSocket.h"
#include "workflow/ChannelXml.h"
#include "workflow/ConsultationRun.h"
#include "workflow/Dialogs.h"
#include "workflow/Pipeline.h"
#include "workflow/RepeatBlock.h"
#include "workflow/ReportDisplay.h"
#include "workflow/Startup.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace scpc;
using namespace scpc::harness;

namespace {

const QString kDocument = QStringLiteral("529.982.247-25");
const int kOperator = 5;

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double elapsedMs(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// The generated file follows what it is made from: a changed schema, seed or generator makes a new one.
QString cachedHistoryDatabase() {
    const QString fromEnv = qEnvironmentVariable("BENCH_HISTORY_DB");
    if (!fromEnv.isEmpty())
        return fromEnv;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const char* source :
         {"/scripts/make-db", "/db/host-schema.sql", "/db/demo-seed.sql", "/bench/make-history-db"}) {
        QFile file(SourceDir() + QLatin1String(source));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        hash.addData(file.readAll());
    }
    return BinaryDir() +
           QStringLiteral("/bench-data/history-%1.fdb").arg(QString::fromLatin1(hash.result().toHex().left(12)));
}

void ensureHistoryDatabase(const QString& path) {
    if (QFileInfo::exists(path))
        return;
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    // Earlier generations are a gigabyte each and nothing reads them any more.
    if (qEnvironmentVariableIsEmpty("BENCH_HISTORY_DB"))
        for (const QString& old : QDir(info.absolutePath()).entryList({QStringLiteral("history-*.fdb")}))
            QFile::remove(info.absoluteDir().filePath(old));
    std::printf("generating the history database %s (a few minutes, once)\n", qPrintable(path));
    std::fflush(stdout);
    if (QProcess::execute(SourceDir() + QStringLiteral("/bench/make-history-db"), {path}) != 0)
        qFatal("cannot generate the history database %s", qPrintable(path));
}

// One host database the figures are taken on, reached through its own alias.
struct Store {
    QString name;
    QString alias;
    QString path;
    // The largest audit key before the benchmark wrote: its own entries are taken out again after each
    // consultation, so the repeat block never refuses the next one and the history stays as generated.
    qlonglong auditMark = 0;
    QSqlDatabase held;

    void clearOwnAudit() const {
        DirectExec(path, QStringLiteral("delete from TBL_LOG_AUDITORIA where ID_LOG > :mark"),
                   {{QStringLiteral("mark"), auditMark}});
    }
};

// --- the module's process, as the host starts it ----------------------------------------------------

double processMs(const Store& store, const QStringList& modeArguments, const QProcessEnvironment& env) {
    QProcess module;
    module.setProcessEnvironment(env);
    const QStringList args = QStringList{QStringLiteral("1"), QString::number(kOperator), store.alias} + modeArguments;
    QElapsedTimer t;
    t.start();
    module.start(BinaryDir() + QStringLiteral("/ConsultaSCPC"), args);
    if (!module.waitForFinished(30000) || module.exitStatus() != QProcess::NormalExit || module.exitCode() != 0) {
        QFile messages(env.value(QStringLiteral("SCPC_STARTUP_MESSAGE_FILE")));
        messages.open(QIODevice::ReadOnly);
        qFatal("%s (%s): the module did not start cleanly: %s %s", qPrintable(store.name), qPrintable(args.join(u' ')),
               module.readAllStandardError().constData(), messages.readAll().constData());
    }
    return t.nsecsElapsed() / 1e6;
}

// --- one consultation, headless -----------------------------------------------------------------------

struct Channel {
    QString name;
    QString code;
    ConsultationRun run;
    HeadlessView view;
};

void startChannel(Channel& c, const Store& store) {
    c.run = ConsultationRun{};
    c.view = HeadlessView{};
    const QString failure = StartHeadlessRun(c.run, c.view, HostArguments(store.alias, kOperator), kDocument, c.code);
    if (!failure.isEmpty())
        qFatal("%s %s: %s", qPrintable(store.name), qPrintable(c.name), qPrintable(failure));
}

// "Consultar" and the confirmed decision; dies on anything but a performed consultation written.
void consultAndDecide(Channel& c, const Store& store, const QStringList& alerts) {
    c.run.wUmClick = false;
    c.run.DecisionWritten = false;
    c.view.m_page = WorkflowPage::Input;
    ConsultarClicked(c.run, c.view);
    if (c.view.m_page != WorkflowPage::Decision)
        qFatal("%s %s: the consultation was not performed: %s", qPrintable(store.name), qPrintable(c.name),
               qPrintable(alerts.join(u'\n')));
    if (!RecordDecision(c.run, c.view, QStringLiteral("Liberado"), QStringLiteral("L")))
        qFatal("%s %s: the decision was not written: %s", qPrintable(store.name), qPrintable(c.name),
               qPrintable(alerts.join(u'\n')));
}

// Where the time goes: the consultation's steps as the pipeline calls them, each timed, on both databases
// in turn.
void breakdown(Channel (&channels)[2][2], const Store (&stores)[2], int rounds) {
    QMap<QString, QList<double>> steps[2][2];
    QStringList order;
    for (int i = 0; i < rounds; ++i)
        for (int s = 0; s < 2; ++s)
            for (int ch = 0; ch < 2; ++ch) {
                Channel& c = channels[s][ch];
                const QString& db = stores[s].alias;
                const QString prefix = AuditPrefix(kDocument, c.view.ChosenQueryTypeText());
                const QString tag = ch == 0 ? QStringLiteral("Via:XML|") : QStringLiteral("Via:Sock|");
                AuditContext audit;
                const auto step = [&](const QString& name, const std::function<void()>& work) {
                    steps[s][ch][name] << elapsedMs(work);
                    if (!order.contains(name))
                        order << name;
                };
                step(QStringLiteral("customer lookup"), [&] {
                    LookUpCustomer(db, QStringLiteral("52998224725"), true, c.run.Complement, c.run.CustomerCode);
                });
                step(QStringLiteral("audit context"), [&] { audit = ResolveAuditContext(kOperator, db); });
                step(QStringLiteral("repeat check and reservation"),
                     [&] { ReserveOrRefuse(prefix, tag, QStringLiteral("F"), c.code, kOperator, audit, db); });
                step(QStringLiteral("channel (exchange, report, its statements)"), [&] {
                    c.run.wUmClick = false;
                    ch == 0 ? ConsultViaXml(c.run, c.view) : ConsultarSocket(c.run, c.view);
                });
                step(QStringLiteral("audit entry"), [&] {
                    WriteAuditLog(kOperator, prefix + QStringLiteral("Resultado:Consultado|") + tag, db, audit.Station,
                                  audit.HistoryCode, audit.AccessGroup);
                });
                step(QStringLiteral("record write"), [&] { WriteConsultationRecord(c.run.Record, 1, db); });
                stores[s].clearOwnAudit();
            }
    std::printf("consultation steps, %d rounds (medians, ms): small xml, history xml, small socket, history socket\n",
                rounds);
    for (const QString& name : order)
        std::printf("  %-45s %8.2f %8.2f %8.2f %8.2f\n", qPrintable(name), median(steps[0][0][name]),
                    median(steps[1][0][name]), median(steps[0][1][name]), median(steps[1][1][name]));
}

// Start-up as the window runs it, inside this process; in result mode it shows the stored consultation.
void startInProcess(const Store& store, const QStringList& modeArguments) {
    ConsultationRun run;
    HeadlessView view;
    StartRun(run, view, QStringList{QStringLiteral("1"), QString::number(kOperator), store.alias} + modeArguments);
    if (run.IsResultMode() && view.m_reports.isEmpty())
        qFatal("%s: result mode showed no report", qPrintable(store.name));
}

struct Figures {
    QList<double> startupProcess, resultProcess, startupInProcess, resultInProcess;
    QList<double> consultation[2];
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 30;
    const int runs = argc > 2 ? std::max(3, atoi(argv[2])) : 9;

    const QString cached = cachedHistoryDatabase();
    ensureHistoryDatabase(cached);

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    Store stores[2];
    stores[0].name = QStringLiteral("small");
    stores[0].alias = QStringLiteral("PEQUENO");
    stores[0].path = dir.filePath(QStringLiteral("PEQUENO.FDB"));
    stores[1].name = QStringLiteral("history");
    stores[1].alias = QStringLiteral("HISTORICO");
    stores[1].path = dir.filePath(QStringLiteral("HISTORICO.FDB"));
    MakeDemoDatabase(stores[0].path);
    QElapsedTimer copying;
    copying.start();
    if (!QFile::copy(cached, stores[1].path))
        qFatal("cannot copy %s", qPrintable(cached));
    QFile(stores[1].path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The hour before now moves on: it is added to the copy, not kept in the cached file.
    if (QProcess::execute(SourceDir() + QStringLiteral("/bench/make-history-db"),
                          {QStringLiteral("--last-hour"), stores[1].path}) != 0)
        qFatal("cannot add the last hour to %s", qPrintable(stores[1].path));
    std::printf("history database: %s (%.0f MB), copied with its last hour in %.1f s\n", qPrintable(cached),
                QFileInfo(cached).size() / 1e6, copying.nsecsElapsed() / 1e9);

    auto sandbox = std::make_unique<BureauSandbox>(QStringList{}, BureauSandbox::Bookkeeping::Off);
    for (Store& store : stores) {
        WriteConnectionFile(store.alias, QString(), store.path);
        sandbox->PointXmlAddress(store.path);
        sandbox->PointSocket(store.path);
        store.auditMark = DirectScalar(store.path, QStringLiteral("select coalesce(max(ID_LOG), 0) from "
                                                                  "TBL_LOG_AUDITORIA"))
                              .toLongLong();
        std::printf("%s: %lld audit entries, %lld of them within the last hour\n", qPrintable(store.name),
                    DirectScalar(store.path, QStringLiteral("select count(*) from TBL_LOG_AUDITORIA")).toLongLong(),
                    DirectScalar(store.path, QStringLiteral("select count(*) from TBL_LOG_AUDITORIA where DH_ACAO "
                                                            "between current_timestamp - 0.0416 and "
                                                            "current_timestamp"))
                        .toLongLong());
    }
    QDir(dir.path()).mkdir(QStringLiteral("programa"));
    const ScopedProgramDirectory programDir(dir.filePath(QStringLiteral("programa")));

    Figures figures[2];

    // 1. The module's process. Nothing in this process may hold the files meanwhile: the embedded engine
    // lets one process at a time open a database.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SCPC_QUIT_WHEN_READY"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    // A start-up error written there ends the module instead of waiting in a message box nobody sees.
    env.insert(QStringLiteral("SCPC_STARTUP_MESSAGE_FILE"), dir.filePath(QStringLiteral("startup-messages.txt")));
    const QStringList startupMode{QStringLiteral("52998224725"), QStringLiteral("Consulta"), QStringLiteral("0")};
    // The host row, then the stored consultation to show (the demo's first, in both databases).
    const QStringList resultMode{QStringLiteral("52998224725"), QStringLiteral("Resultado"), QStringLiteral("1"),
                                 QStringLiteral("1")};
    const bool breakdownOnly = qEnvironmentVariableIsSet("BENCH_BREAKDOWN");
    for (Store& store : stores) {
        if (breakdownOnly)
            break;
        // Warm-up: the files in the system's cache, the program's libraries loaded once.
        processMs(store, startupMode, env);
        processMs(store, resultMode, env);
    }
    for (int i = 0; i < runs && !breakdownOnly; ++i)
        for (int s = 0; s < 2; ++s) {
            figures[s].startupProcess << processMs(stores[s], startupMode, env);
            figures[s].resultProcess << processMs(stores[s], resultMode, env);
        }

    // 2. Inside this process, each database kept open as the host keeps it all day.
    for (Store& store : stores) {
        store.held = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("held-") + store.alias);
        store.held.setDatabaseName(store.path);
        store.held.setUserName(QStringLiteral("SYSDBA"));
        if (!store.held.open())
            qFatal("cannot open %s", qPrintable(store.path));
    }
    QStringList alerts;
    ScopedAlertPresenter alertGuard([&alerts](QObject*, const QString& message, AlertKind) { alerts.append(message); });
    ScopedComplementFactory complementGuard(
        [](QObject*, const ComplementWindowRequest&, ComplementData&) { return true; });
    ScopedConfirmationFactory confirmationGuard([](QObject*, const QString&) { return true; });
    ScopedReportPause noPause(0);

    Channel channels[2][2];
    for (int s = 0; s < 2; ++s) {
        channels[s][0].name = QStringLiteral("xml");
        channels[s][0].code = QStringLiteral("222");
        channels[s][1].name = QStringLiteral("socket");
        channels[s][1].code = QStringLiteral("205");
        for (Channel& c : channels[s]) {
            startChannel(c, stores[s]);
            // Warm-up: the server's date cached, the transports made, the pages in the engine's cache.
            consultAndDecide(c, stores[s], alerts);
            stores[s].clearOwnAudit();
        }
        startInProcess(stores[s], startupMode);
        startInProcess(stores[s], resultMode);
    }
    if (breakdownOnly) {
        breakdown(channels, stores, rounds);
        sandbox.reset();
        return 0;
    }
    // Interleaved, so that both databases meet the same machine load, and each round the other one first.
    for (int i = 0; i < rounds; ++i)
        for (int s : {i % 2, 1 - i % 2}) {
            for (int ch = 0; ch < 2; ++ch) {
                Channel& c = channels[s][ch];
                figures[s].consultation[ch] << elapsedMs([&] { consultAndDecide(c, stores[s], alerts); });
                stores[s].clearOwnAudit();
            }
            figures[s].startupInProcess << elapsedMs([&] { startInProcess(stores[s], startupMode); });
            figures[s].resultInProcess << elapsedMs([&] { startInProcess(stores[s], resultMode); });
        }
    sandbox.reset();
    for (Store& store : stores)
        store.held.close();

    std::printf("consultation rounds: %d, process runs: %d (medians, ms)\n", rounds, runs);
    std::printf("%-8s %10s %10s %12s %12s %14s %14s\n", "", "xml", "socket", "start-up", "result mode", "process start",
                "process result");
    for (int s = 0; s < 2; ++s)
        std::printf("%-8s %10.2f %10.2f %12.2f %12.2f %14.2f %14.2f\n", qPrintable(stores[s].name),
                    median(figures[s].consultation[0]), median(figures[s].consultation[1]),
                    median(figures[s].startupInProcess), median(figures[s].resultInProcess),
                    median(figures[s].startupProcess), median(figures[s].resultProcess));
    const Figures& small = figures[0];
    const Figures& history = figures[1];
    // The machine is shared: its load drifts over a run by more than the difference sought. Each round
    // measured both databases within a second of each other, so the budgeted figures are the median of
    // the rounds' own ratios, which that drift leaves alone.
    const auto pairedRatio = [](const QList<double>& historyMs, const QList<double>& smallMs) {
        QList<double> ratios;
        for (qsizetype i = 0; i < std::min(historyMs.size(), smallMs.size()); ++i)
            ratios << historyMs[i] / smallMs[i];
        return median(ratios);
    };
    QList<double> consultationSmall, consultationHistory;
    for (qsizetype i = 0; i < small.consultation[0].size(); ++i) {
        consultationSmall << small.consultation[0][i] + small.consultation[1][i];
        consultationHistory << history.consultation[0][i] + history.consultation[1][i];
    }
    std::printf("medians against each other: consultation %.2f, start-up %.2f, result mode %.2f\n",
                median(consultationHistory) / median(consultationSmall),
                median(history.startupInProcess) / median(small.startupInProcess),
                median(history.resultInProcess) / median(small.resultInProcess));
    std::printf("whole process: start-up %.2f, result mode %.2f\n",
                pairedRatio(history.startupProcess, small.startupProcess),
                pairedRatio(history.resultProcess, small.resultProcess));
    std::printf("ratio consultation-history/small: %.2f (budget 1.10)\n",
                pairedRatio(consultationHistory, consultationSmall));
    std::printf("ratio startup-history/small: %.2f (budget 1.10)\n",
                pairedRatio(history.startupInProcess, small.startupInProcess));
    std::printf("ratio result-history/small: %.2f (budget 1.10)\n",
                pairedRatio(history.resultInProcess, small.resultInProcess));
    return 0;
}
