// One whole consultation, headless, as the operator drives it: "Consultar" on 529.982.247-25 with an
// XML type (222) and a socket type (205), the complement window answered "Prosseguir", the report
// written, the audit entry, then "Liberado" confirmed and the host's row written. The bureau is the
// sandbox on loopback and the page pause is 0.
//
// The figure is the time spent in our code and the database: the consultation's wall time minus the
// bureau's own exchange, measured in the same round by a bare Qt client sending the same request to
// the same sandbox. It is held against the bare floor: the same statements the consultation runs (the
// data access's own texts and parameters), each one on its own connection (connect, statement, commit,
// close) through plain Qt SQL. The consultation's statements are counted on the engine's own
// attachment and transaction counters, so a step added to the pipeline without its statement here
// shows up as a warning.
//
//   bench_consultation [rounds]
//   BENCH_BREAKDOWN=1 bench_consultation [rounds]   the steps of one consultation, each timed
//   BENCH_COLD=1 bench_consultation [rounds]        without the attachment that keeps the database open
#include "controller/Platform.h"
#include "dao/DAO.ConsultationDescription.h"
#include "dao/DAO.Records.h"
#include "dao/DAO.Repeat.h"
#include "dao/DAO.Services.h"
#include "harness/BureauSandbox.h"
#include "harness/DirectSql.h"
#include "harness/HeadlessRun.h"
#include "harness/HeadlessView.h"
#include "harness/TestDb.h"
#include "scpc/xml/SpcaXmlRequest.h"
#include "workflow/ChannelSocket.h"
#include "workflow/ChannelXml.h"
#include "workflow/ConsultationRun.h"
#include "workflow/ConsultationView.h"
#include "workflow/Dialogs.h"
#include "workflow/Pipeline.h"
#include "workflow/RepeatBlock.h"
#include "workflow/ReportDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace scpc;
using namespace scpc::harness;

namespace {

const QString kAlias = QStringLiteral("BENCH");
const QString kDocument = QStringLiteral("529.982.247-25");
const int kOperator = 5;
// Every wait on the sandbox is bounded: a bench that hangs tells nobody anything.
constexpr int kWaitMs = 20000;

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// --- plain Qt SQL on the bench database, outside the module ---------------------------------------

// The engine's own counters of attachments and transactions: their growth over one consultation is
// how many connections and statements it made (each of our statements runs in its own transaction).
std::pair<qint64, qint64> engineCounters(const QString& database) {
    const QString name = QStringLiteral("bare-counters");
    std::pair<qint64, qint64> counters;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("SYSDBA"));
        if (!db.open())
            qFatal("cannot open %s", qPrintable(database));
        db.transaction();
        {
            QSqlQuery q(db);
            q.exec(QStringLiteral("select current_connection, current_transaction from rdb$database"));
            q.next();
            counters = {q.value(0).toLongLong(), q.value(1).toLongLong()};
            q.finish();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return counters;
}

// --- the statements of one consultation, as the module runs them ---------------------------------

struct FloorStatement {
    // What the floor carries forward: the key drawn and the clock read go into the audit entry.
    enum class Gives { Nothing, Key, Clock };
    using TakesKeyAndClock = std::function<SqlStatement(int key, const QDateTime& clock)>;

    FloorStatement(SqlStatement s, bool shares = false, Gives what = Gives::Nothing, bool sameTransaction = false)
        : statement(std::move(s)), sharesConnection(shares), inPreviousTransaction(sameTransaction), gives(what) {}
    explicit FloorStatement(TakesKeyAndClock make, bool shares = false, bool sameTransaction = false)
        : sharesConnection(shares), inPreviousTransaction(sameTransaction), withKeyAndClock(std::move(make)) {}

    SqlStatement statement;
    // The module runs this statement on the connection of the statement before it.
    bool sharesConnection = false;
    // ... and inside that statement's transaction (the reservation's row lock spans its statements), so
    // the engine's transaction counter does not see it apart.
    bool inPreviousTransaction = false;
    Gives gives = Gives::Nothing;
    TakesKeyAndClock withKeyAndClock;
};

// The floor: every statement alone on its own connection. With grouped, the statements the module
// runs on one connection share one here too (the audit context's three), the stricter reference.
void runFloor(const QString& database, const QList<FloorStatement>& statements, bool grouped = false) {
    int key = 0;
    QDateTime clock;
    for (qsizetype i = 0; i < statements.size();) {
        QList<const FloorStatement*> batch{&statements[i++]};
        while (grouped && i < statements.size() && statements[i].sharesConnection)
            batch.append(&statements[i++]);
        QList<SqlStatement> run;
        for (const FloorStatement* s : batch)
            run.append(s->withKeyAndClock ? s->withKeyAndClock(key, clock) : s->statement);
        const QList<QVariant> firsts = RunDirect(database, run);
        for (qsizetype j = 0; j < batch.size(); ++j) {
            if (batch[j]->gives == FloorStatement::Gives::Key)
                key = firsts[j].toInt();
            else if (batch[j]->gives == FloorStatement::Gives::Clock)
                clock = firsts[j].toDateTime();
        }
    }
}

// --- the bureau's exchange alone, through bare Qt clients -----------------------------------------

qsizetype barePost(QNetworkAccessManager& manager, const QString& address, const QByteArray& body) {
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("Content-Type", "text/xml; charset=utf-8");
    request.setRawHeader("SOAPAction", "\"\"");
    QNetworkReply* reply = manager.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!reply->isFinished())
        qFatal("bare post: no answer from the sandbox");
    const qsizetype size = reply->readAll().size();
    reply->deleteLater();
    return size;
}

qsizetype bareSocket(quint16 port, const QString& line) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(kWaitMs))
        qFatal("bare socket: no connection");
    socket.write(line.toLatin1() + "\r\n");
    QByteArray received;
    qsizetype end = -1;
    while ((end = received.indexOf('\r')) < 0) {
        if (!socket.waitForReadyRead(kWaitMs))
            qFatal("bare socket: no answer");
        received += socket.readAll();
    }
    socket.disconnectFromHost();
    return end;
}

// --- one channel's run ----------------------------------------------------------------------------

struct Channel {
    QString name;
    QString code;
    bool xml = false;
    ConsultationRun run;
    HeadlessView view;
    QList<FloorStatement> floor;
    std::function<qsizetype()> exchange;
    QList<double> consultationMs, exchangeMs, oursMs, floorMs, groupedMs;
};

// Customer lookup, audit context (three), the reservation (type lock, clock, audit trail, key, the
// "Enviada" entry, in one transaction), [service address, type description], audit entry (key,
// clock, insert), record write: the module's statements for the run's values.
QList<FloorStatement> floorStatements(const Channel& c) {
    const QString prefix = AuditPrefix(kDocument, c.view.ChosenQueryTypeText());
    const QString station = ComputerName();
    QList<FloorStatement> s;
    s.append(CustomerStatement(QStringLiteral("52998224725"), true));
    s.append(AccessGroupStatement(kOperator));
    s.append({TerminalStatement(station), true});
    s.append({LastHistoryStatement(kOperator, 0), true});
    s.append(ConsultationTypeLockStatement(QStringLiteral("F"), c.code));
    s.append({ServerClockStatement(), true, FloorStatement::Gives::Clock, true});
    s.append({AuditTrailStatement(prefix), true, FloorStatement::Gives::Nothing, true});
    s.append({NextSequentialIdStatement(QStringLiteral("TBL_LOG_AUDITORIA"), QStringLiteral("ID_LOG")), true,
              FloorStatement::Gives::Key, true});
    const QString sentEntry = prefix + kSentResult + (c.xml ? QStringLiteral("Via:XML|") : QStringLiteral("Via:Sock|"));
    s.append(FloorStatement(
        [sentEntry, station](int key, const QDateTime& clock) {
            return AuditLogStatement(key, clock, kOperator, sentEntry, station, 0, 3);
        },
        true, true));
    if (c.xml) {
        s.append(ConfigTextStatement(1077));
        s.append(ConsultationDescriptionStatement(c.code));
    }
    s.append({NextSequentialIdStatement(QStringLiteral("TBL_LOG_AUDITORIA"), QStringLiteral("ID_LOG")), false,
              FloorStatement::Gives::Key});
    s.append({ServerClockStatement(), false, FloorStatement::Gives::Clock});
    const QString entry = prefix + QStringLiteral("Resultado:Consultado|") +
                          (c.xml ? QStringLiteral("Via:XML|") : QStringLiteral("Via:Sock|"));
    s.append(FloorStatement([entry, station](int key, const QDateTime& clock) {
        return AuditLogStatement(key, clock, kOperator, entry, station, 0, 3);
    }));
    s.append(ConsultationRecordStatement(c.run.Record, 1));
    return s;
}

void start(Channel& c) {
    c.run = ConsultationRun{};
    c.view = HeadlessView{};
    const QString failure = StartHeadlessRun(c.run, c.view, HostArguments(kAlias, kOperator), kDocument, c.code);
    if (!failure.isEmpty())
        qFatal("%s: %s", qPrintable(c.name), qPrintable(failure));
}

// "Consultar" and the confirmed decision; dies on anything but a performed consultation written.
void consultAndDecide(Channel& c, const QStringList& alerts) {
    c.run.wUmClick = false;
    c.run.DecisionWritten = false;
    c.view.m_page = WorkflowPage::Input;
    ConsultarClicked(c.run, c.view);
    if (c.view.m_page != WorkflowPage::Decision)
        qFatal("%s: the consultation was not performed: %s", qPrintable(c.name), qPrintable(alerts.join(u'\n')));
    if (!RecordDecision(c.run, c.view, QStringLiteral("Liberado"), QStringLiteral("L")))
        qFatal("%s: the decision was not written: %s", qPrintable(c.name), qPrintable(alerts.join(u'\n')));
}

// Where the time goes: the consultation's steps one by one, as the pipeline calls them, each timed.
void breakdown(Channel& c, int rounds, const std::function<void()>& clearAudit) {
    const QString& db = c.run.Launch().DatabaseName;
    const QString item = c.view.ChosenQueryTypeText();
    const QString prefix = AuditPrefix(kDocument, item);
    QMap<QString, QList<double>> steps;
    QStringList order;
    QElapsedTimer t;
    const auto step = [&](const QString& name, const std::function<void()>& work) {
        t.start();
        work();
        steps[name] << t.nsecsElapsed() / 1e6;
        if (!order.contains(name))
            order << name;
    };
    for (int i = 0; i < rounds; ++i) {
        clearAudit();
        AuditContext audit;
        step(QStringLiteral("customer lookup"),
             [&] { LookUpCustomer(db, QStringLiteral("52998224725"), true, c.run.Complement, c.run.CustomerCode); });
        step(QStringLiteral("audit context"), [&] { audit = ResolveAuditContext(kOperator, db); });
        step(QStringLiteral("repeat check and reservation"), [&] {
            ReserveOrRefuse(prefix, c.xml ? QStringLiteral("Via:XML|") : QStringLiteral("Via:Sock|"),
                            QStringLiteral("F"), c.code, kOperator, audit, db);
        });
        step(QStringLiteral("channel (exchange, report, its statements)"), [&] {
            c.run.wUmClick = false;
            c.xml ? ConsultViaXml(c.run, c.view) : ConsultarSocket(c.run, c.view);
        });
        step(QStringLiteral("bare exchange"), [&] { c.exchange(); });
        step(QStringLiteral("audit entry"), [&] {
            WriteAuditLog(kOperator, prefix + QStringLiteral("Resultado:Consultado|"), db, audit.Station,
                          audit.HistoryCode, audit.AccessGroup);
        });
        step(QStringLiteral("record write"), [&] { WriteConsultationRecord(c.run.Record, 1, db); });
    }
    std::printf("%s steps (medians, ms):\n", qPrintable(c.name));
    for (const QString& name : order)
        std::printf("  %-45s %8.2f\n", qPrintable(name), median(steps[name]));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 30;

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("BENCH.FDB"));
    MakeDemoDatabase(database);
    QDir::setCurrent(dir.path());
    WriteConnectionFile(kAlias, QString(), database);
    QDir(dir.path()).mkdir(QStringLiteral("programa"));
    const ScopedProgramDirectory programDir(dir.filePath(QStringLiteral("programa")));

    auto sandbox = std::make_unique<BureauSandbox>(QStringList{}, BureauSandbox::Bookkeeping::Off);
    const quint16 httpPort = sandbox->port(QStringLiteral("http"));
    const quint16 tcpPort = sandbox->socketPort();
    if (httpPort == 0 || tcpPort == 0)
        qFatal("bureau-sandbox announced no HTTP or no socket port");
    const QString address = sandbox->xmlAddress();
    sandbox->PointXmlAddress(database);
    sandbox->PointSocket(database);

    // Stores keep the host's database open all day (the host program is attached to it), so a new
    // connection finds the database already open. Without this attachment the embedded engine would
    // close the file after every statement and reopen it on the next connect, and that reopening would
    // swamp both figures.
    QSqlDatabase held = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("bench-held"));
    held.setDatabaseName(database);
    held.setUserName(QStringLiteral("SYSDBA"));
    if (qEnvironmentVariableIsEmpty("BENCH_COLD") && !held.open())
        qFatal("cannot open %s", qPrintable(database));

    QStringList alerts;
    ScopedAlertPresenter alertGuard(
        [&alerts](QObject*, const QString& message, AlertKind) { alerts.append(message); });
    ScopedComplementFactory complementGuard(
        [](QObject*, const ComplementWindowRequest&, ComplementData&) { return true; });
    ScopedConfirmationFactory confirmationGuard([](QObject*, const QString&) { return true; });
    ScopedReportPause noPause(0);
    // A fresh audit log before each consultation: the repeat block would refuse the second one.
    const auto clearAudit = [&] { DirectExec(database, QStringLiteral("delete from TBL_LOG_AUDITORIA")); };

    QNetworkAccessManager bareManager;
    Channel channels[2];
    channels[0].name = QStringLiteral("xml");
    channels[0].code = QStringLiteral("222");
    channels[0].xml = true;
    channels[1].name = QStringLiteral("socket");
    channels[1].code = QStringLiteral("205");
    for (Channel& c : channels) {
        start(c);
        // Warm-up: the server's date gets cached, the transports made, the request and record known.
        clearAudit();
        consultAndDecide(c, alerts);
        clearAudit();
        const auto before = engineCounters(database);
        consultAndDecide(c, alerts);
        const auto after = engineCounters(database);
        // The counters' own connection and transaction are in the difference once.
        const qint64 connections = after.first - before.first - 1;
        const qint64 statements = after.second - before.second - 1;
        c.floor = floorStatements(c);
        const qsizetype floorTransactions = std::count_if(
            c.floor.cbegin(), c.floor.cend(), [](const FloorStatement& f) { return !f.inPreviousTransaction; });
        std::printf("%s consultation: %lld transactions on %lld connections; bare floor: %lld statements (%lld "
                    "transactions in the module), each on its own connection\n",
                    qPrintable(c.name), static_cast<long long>(statements), static_cast<long long>(connections),
                    static_cast<long long>(c.floor.size()), static_cast<long long>(floorTransactions));
        if (statements != floorTransactions)
            std::printf("  warning: the floor's statement list does not match what the consultation ran\n");
        if (c.xml) {
            const QByteArray body = BuildSpcaXmlRequest(XmlRequestInputFor(c.run)).toUtf8();
            c.exchange = [&bareManager, address, body] { return barePost(bareManager, address, body); };
        } else {
            const QString line = c.run.Socket.RequisicaoSocket;
            c.exchange = [tcpPort, line] { return bareSocket(tcpPort, line); };
        }
        c.exchange();
        clearAudit();
        const auto floorBefore = engineCounters(database);
        runFloor(database, c.floor);
        const auto floorAfter = engineCounters(database);
        std::printf("  engine counters over the floor: %lld attachments, %lld transactions\n",
                    static_cast<long long>(floorAfter.first - floorBefore.first - 1),
                    static_cast<long long>(floorAfter.second - floorBefore.second - 1));
    }

    if (qEnvironmentVariableIsSet("BENCH_BREAKDOWN")) {
        for (Channel& c : channels)
            breakdown(c, rounds, clearAudit);
        sandbox.reset();
        return 0;
    }

    // Interleaved rounds, so that every figure meets the same machine load.
    QElapsedTimer t;
    for (int i = 0; i < rounds; ++i) {
        for (Channel& c : channels) {
            clearAudit();
            t.start();
            consultAndDecide(c, alerts);
            const double consultation = t.nsecsElapsed() / 1e6;
            t.restart();
            c.exchange();
            const double exchange = t.nsecsElapsed() / 1e6;
            clearAudit();
            t.restart();
            runFloor(database, c.floor);
            c.floorMs << t.nsecsElapsed() / 1e6;
            clearAudit();
            t.restart();
            runFloor(database, c.floor, true);
            c.groupedMs << t.nsecsElapsed() / 1e6;
            c.consultationMs << consultation;
            c.exchangeMs << exchange;
            c.oursMs << consultation - exchange;
        }
    }
    sandbox.reset();

    std::printf("rounds: %d (medians, ms)\n", rounds);
    for (const Channel& c : channels) {
        std::printf("%s: whole consultation %.2f, bureau exchange (bare client) %.2f, ours (per-round "
                    "difference) %.2f, bare floor %.2f\n",
                    qPrintable(c.name), median(c.consultationMs), median(c.exchangeMs), median(c.oursMs),
                    median(c.floorMs));
        // The module runs the audit context's three statements on one connection; a floor that does
        // the same is the stricter reference for our own code (not the budgeted one).
        std::printf("%s: floor on the module's own connections %.2f, ours against it %.2f\n", qPrintable(c.name),
                    median(c.groupedMs), median(c.oursMs) / median(c.groupedMs));
    }
    for (const Channel& c : channels)
        std::printf("ratio consultation-%s/bare-floor: %.2f (budget 1.2)\n", qPrintable(c.name),
                    median(c.oursMs) / median(c.floorMs));
    return 0;
}
