// Runs N stations of a store at once against one Firebird server on loopback and the bureau sandbox,
// each a real module process started by tools/host-sim, which plays the operator through one consultation
// (SCPC_DEMO_DECISION=L: "Consultar", "Prosseguir", "Crédito Liberado", "Confirmar"). One line per run:
//
//   stations <N>: wall <seconds> s, decided <n>/<N>, audit <n>, bureau requests <n>
//
//   station-load [--same-document] [--socket] [--slow SECONDS] [--frozen-station SECONDS] [--shared-folder]
//                [N ...]                                                   (default N: 1 4 8 16)
//
// --same-document: every station consults the same document with the same type, so exactly one bureau
// request is right and the other stations are refused as repeats. --socket: the socket type 205 instead
// of the XML type 222. --slow: the sandbox answers after that many seconds.
// --frozen-station: before the stations start, one more station (an attachment of this tool's own)
// takes the consultation type's lock, as a reservation does, and holds it that long, as a frozen
// machine would. A second line follows:
//
//   frozen <s> s: decided <n>/<N>, refused <n>, longest wait <s> s
//
// refused: stations that ended without a decision (told to try again, or refused as repeats);
// longest wait: the longest any station's lock statement was seen waiting on the server (its
// monitoring tables, looked at every 200 ms).
//
// --shared-folder: every station runs the program from one folder, as stores that share a program folder
// over the network do, so they write one "Resposta.html" and one request log. The log is filled
// beforehand to just under its size, so the stations' entries rotate it while they write. A third line:
//
//   log: <n> entries for <N> consultations, <m> not whole JSON
//
// n: the stations' entries in every file of the log; N: the consultations that reached the bureau (one
// entry each is right); m: lines of the log that are not one whole JSON object (0 is right).
//
// The Firebird server is started with scripts/fb-server when nothing listens on 127.0.0.1:3050, and
// stopped again at the end; a server already running is used as it is (SCPC_TEST_FB_PASSWORD, default
// "scpc-test"). Every run gets a fresh copy of the demo database.
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Connection.h"
#include "harness/BureauSandbox.h"
#include "harness/DirectSql.h"
#include "harness/TestDb.h"
#include "harness/TypeHolder.h"
#include "workflow/RequestLog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace scpc;
using namespace scpc::harness;

namespace {

const QString kAlias = QStringLiteral("LOAD");
const QString kSameDocument = QStringLiteral("52998224725");
// A station that has not finished by then is closed by its host (a hang-up), and counted undecided.
constexpr int kStationLimitSeconds = 240;

bool serverListening() {
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), 3050);
    return probe.waitForConnected(2000);
}

QString password() {
    const QString value = qEnvironmentVariable("SCPC_TEST_FB_PASSWORD");
    return value.isEmpty() ? QStringLiteral("scpc-test") : value;
}

// A valid CPF for station i, different for every i.
QString cpfFor(int i) {
    QString digits = QString::number(271828000 + i * 7919).rightJustified(9, u'0').left(9);
    for (int round = 0; round < 2; ++round) {
        int sum = 0;
        const int weightStart = digits.size() + 1;
        for (int k = 0; k < digits.size(); ++k)
            sum += digits[k].digitValue() * (weightStart - k);
        const int rest = sum % 11;
        digits += QString::number(rest < 2 ? 0 : 11 - rest);
    }
    return digits;
}

// The program folder of one station: the report page is written beside the program, so every station
// needs one of its own. Hard links where the file system allows them.
void placeProgram(const QString& folder) {
    QDir().mkpath(folder);
    for (const QString& name : {QStringLiteral("ConsultaSCPC"), QStringLiteral("ConsultaSCPC.bin")}) {
        const QString source = BinaryDir() + u'/' + name;
        const QString target = folder + u'/' + name;
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0 &&
            !QFile::copy(source, target))
            qFatal("cannot place %s in %s", qPrintable(name), qPrintable(folder));
    }
}

// The shared program folder's log, filled to just under the size at which it is rotated with entries of
// this tool's own (channel "station-load"), so the stations' first entries rotate it.
const QString kFillerChannel = QStringLiteral("station-load");
constexpr qint64 kRoomLeft = 12 * 1024; // two or three entries of a consultation

void fillLog(const QString& programFolder) {
    const QString folder = programFolder + u'/' + kRequestLogFolder;
    if (!QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        qFatal("cannot make %s", qPrintable(folder));
    QFile log(folder + u'/' + kRequestLogFileName);
    if (!log.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        qFatal("cannot write %s", qPrintable(log.fileName()));
    const QString time = QDateTime::currentDateTime().toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                             .toString(Qt::ISODateWithMs);
    QJsonObject filler{{QStringLiteral("canal"), kFillerChannel}, {QStringLiteral("pedido"), QString(900, u'x')}};
    const QByteArray line = QByteArrayLiteral("{\"hora\":\"") + time.toLatin1() + "\"," +
                            QJsonDocument(filler).toJson(QJsonDocument::Compact).mid(1) + '\n';
    QByteArray content;
    while (content.size() + line.size() <= kRequestLogFileBytes - kRoomLeft)
        content += line;
    log.write(content);
}

struct LogCount {
    int entries = 0;
    int broken = 0;
};

// Every line of every file of the log: the stations' entries, and the lines that are not one whole JSON
// object.
LogCount countLog(const QString& programFolder) {
    LogCount count;
    const QDir folder(programFolder + u'/' + kRequestLogFolder);
    for (const QString& name : folder.entryList({kRequestLogFileName + QStringLiteral("*")}, QDir::Files)) {
        if (name != kRequestLogFileName && !name.mid(kRequestLogFileName.size() + 1).toInt())
            continue; // the lock, or a file being rewritten
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        if (!content.isEmpty() && !content.endsWith('\n'))
            ++count.broken; // a line cut off at the end
        for (const QByteArray& line : content.split('\n')) {
            if (line.isEmpty())
                continue;
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(line, &error);
            if (error.error != QJsonParseError::NoError || !document.isObject())
                ++count.broken;
            else if (document.object().value(u"canal").toString() != kFillerChannel)
                ++count.entries;
        }
    }
    return count;
}

int scalar(const QString& sql) {
    auto connection = TConnection::CreateConnection(kAlias);
    return connection->Select(sql).first().value(0).toInt();
}

// The longest any other attachment's lock statement has been running, in milliseconds, as the server's
// monitoring tables tell it now. Each look is a transaction of its own, so a fresh picture.
qint64 longestLockWaitNow(DbConnection& monitor, qint64 frozenAttachment) {
    const auto rows =
        monitor.Select(QStringLiteral("select max(datediff(millisecond from s.mon$timestamp to current_timestamp)) "
                                      "from mon$statements s "
                                      "where s.mon$state = 1 and s.mon$attachment_id <> current_connection "
                                      "and s.mon$attachment_id <> :frozen and s.mon$sql_text containing 'with lock'"),
                       {{QStringLiteral("frozen"), frozenAttachment}});
    return rows.isEmpty() ? 0 : rows.first().value(0).toLongLong();
}

struct Totals {
    int decided = 0;
    int audit = 0;
};

Totals totals() {
    return {scalar(QStringLiteral("select count(*) from tbl_retornoconsultasserasa where str_definicao is not null")),
            scalar(QStringLiteral("select count(*) from tbl_log_auditoria"))};
}

void runOnce(int stations, bool sameDocument, bool socket, int frozenSeconds, bool sharedFolder,
             const QString& templateDb, const BureauSandbox& sandbox) {
    QTemporaryDir runDir;
    const QString database = runDir.filePath(QStringLiteral("LOAD.FDB"));
    if (!QFile::copy(templateDb, database))
        qFatal("cannot copy the demo database");
    QFile(database).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Arranged on the embedded engine before the server opens the file.
    sandbox.PointXmlAddress(database);
    sandbox.PointSocket(database);
    const QString code = socket ? QStringLiteral("205") : QStringLiteral("222");
    DirectExec(database,
               QStringLiteral("update tbl_tarifa_consulta_scpc set str_padrao = case when str_codigo_scpc = :code "
                              "then 'S' else 'N' end where str_fisico_juridico = 'F'"),
               {{QStringLiteral("code"), code}});
    if (DirectScalar(database, QStringLiteral("select count(*) from tbl_cadastroterminal where str_descricao = :s"),
                     {{QStringLiteral("s"), ComputerName()}})
            .toInt() == 0)
        DirectExec(
            database,
            QStringLiteral("insert into tbl_cadastroterminal (n_codigoterminal, str_descricao) "
                           "values ((select coalesce(max(n_codigoterminal), 0) + 1 from tbl_cadastroterminal), :s)"),
            {{QStringLiteral("s"), ComputerName()}});

    QDir::setCurrent(runDir.path());
    WriteConnectionFile(kAlias, QStringLiteral("127.0.0.1"), database, QStringLiteral("SYSDBA"), password());
    const Totals before = totals();
    const qsizetype requestsBefore = sandbox.Requests().size();
    std::unique_ptr<TypeHolder> frozen;
    std::unique_ptr<DbConnection> monitor;
    if (frozenSeconds > 0) {
        // The frozen station: a transaction that took the type's row as a reservation does, held until
        // its time is up.
        ConnectionDefinition where;
        where.Server = QStringLiteral("127.0.0.1");
        where.Database = database;
        where.UserName = QStringLiteral("SYSDBA");
        where.Password = password();
        frozen = std::make_unique<TypeHolder>(where, QStringLiteral("F"), code);
        if (!frozen->Holding())
            qFatal("the frozen station cannot lock type %s: %s", qPrintable(code), qPrintable(frozen->Error()));
        monitor = TConnection::CreateConnection(kAlias);
    }

    // One program folder for all (--shared-folder), else one per station.
    const QString sharedProgram = runDir.filePath(QStringLiteral("Programa"));
    if (sharedFolder) {
        placeProgram(sharedProgram);
        fillLog(sharedProgram);
    }
    std::vector<std::unique_ptr<QProcess>> hosts;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < stations; ++i) {
        const QString station = runDir.filePath(QStringLiteral("estacao-%1").arg(i + 1));
        const QString program = sharedFolder ? sharedProgram : station + QStringLiteral("/Programa");
        if (!sharedFolder)
            placeProgram(program);
        QDir().mkpath(station + QStringLiteral("/runtime"));
        QFile::setPermissions(station + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::copy(runDir.filePath(QStringLiteral("FDConnectionDefs_LOAD.ini")),
                    station + QStringLiteral("/FDConnectionDefs_LOAD.ini"));

        auto host = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // One lock file per station: each station is its own machine.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), station + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("SCPC_DEMO_DECISION"), QStringLiteral("L"));
        env.insert(QStringLiteral("SCPC_STARTUP_MESSAGE_FILE"), station + QStringLiteral("/mensagens.txt"));
        host->setProcessEnvironment(env);
        host->setWorkingDirectory(station);
        host->setStandardOutputFile(station + QStringLiteral("/host-sim.log"));
        host->setStandardErrorFile(station + QStringLiteral("/host-sim.err"));
        host->start(BinaryDir() + QStringLiteral("/host-sim"),
                    {QStringLiteral("--program"), program + QStringLiteral("/ConsultaSCPC"),
                     QStringLiteral("--alias"), kAlias, QStringLiteral("--document"),
                     sameDocument ? kSameDocument : cpfFor(i), QStringLiteral("--close-after"),
                     QString::number(kStationLimitSeconds)});
        hosts.push_back(std::move(host));
    }
    qint64 longestWaitMs = 0;
    if (frozen) {
        // Look at the server's waits while the stations run, and let the frozen station go when its time is up.
        const auto running = [&hosts] {
            return std::any_of(hosts.cbegin(), hosts.cend(),
                               [](const auto& host) { return host->state() != QProcess::NotRunning; });
        };
        bool released = false;
        while (running() && wall.elapsed() < (kStationLimitSeconds + 30) * 1000LL) {
            longestWaitMs = std::max(longestWaitMs, longestLockWaitNow(*monitor, frozen->Attachment()));
            if (!released && wall.elapsed() >= frozenSeconds * 1000LL) {
                frozen->Release();
                released = true;
            }
            for (auto& host : hosts)
                if (host->state() != QProcess::NotRunning) {
                    host->waitForFinished(200);
                    break;
                }
        }
        monitor.reset();
        frozen.reset();
    }
    for (auto& host : hosts)
        if (!host->waitForFinished((kStationLimitSeconds + 30) * 1000))
            host->kill();
    const double seconds = wall.nsecsElapsed() / 1e9;

    const Totals after = totals();
    const qsizetype requests = sandbox.Requests().size() - requestsBefore;
    std::printf("stations %d: wall %.1f s, decided %d/%d, audit %d, bureau requests %lld\n", stations, seconds,
                after.decided - before.decided, stations, after.audit - before.audit, static_cast<long long>(requests));
    if (frozenSeconds > 0) {
        const int decided = after.decided - before.decided;
        std::printf("frozen %d s: decided %d/%d, refused %d, longest wait %.1f s\n", frozenSeconds, decided, stations,
                    stations - decided, longestWaitMs / 1000.0);
    }
    if (sharedFolder) {
        const LogCount log = countLog(sharedProgram);
        std::printf("log: %d entries for %lld consultations, %d not whole JSON\n", log.entries,
                    static_cast<long long>(requests), log.broken);
    }
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("STATION_LOAD_KEEP")) {
        runDir.setAutoRemove(false);
        std::fprintf(stderr, "station-load: the run's folder stays in %s\n", qPrintable(runDir.path()));
    }
    QDir::setCurrent(QDir::tempPath());
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Roda N estações ao mesmo tempo contra um servidor Firebird local e o bureau de testes."));
    parser.addHelpOption();
    const QCommandLineOption sameOpt(QStringLiteral("same-document"),
                                     QStringLiteral("todas as estações consultam o mesmo documento e tipo"));
    const QCommandLineOption socketOpt(QStringLiteral("socket"), QStringLiteral("consulta 205 pelo socket"));
    const QCommandLineOption slowOpt(QStringLiteral("slow"), QStringLiteral("o bureau responde após N segundos"),
                                     QStringLiteral("s"));
    const QCommandLineOption frozenOpt(
        QStringLiteral("frozen-station"),
        QStringLiteral("uma estação a mais segura o tipo de consulta por S segundos enquanto as outras consultam"),
        QStringLiteral("s"));
    const QCommandLineOption sharedOpt(
        QStringLiteral("shared-folder"),
        QStringLiteral("todas as estações rodam o programa de uma só pasta (uma Resposta.html, um só log)"));
    parser.addOptions({sameOpt, socketOpt, slowOpt, frozenOpt, sharedOpt});
    parser.addPositionalArgument(QStringLiteral("N"), QStringLiteral("número de estações (padrão: 1 4 8 16)"));
    parser.process(app);
    QList<int> counts;
    for (const QString& arg : parser.positionalArguments()) {
        bool ok = false;
        const int n = arg.toInt(&ok);
        if (!ok || n < 1) {
            std::fprintf(stderr, "station-load: '%s' não é um número de estações\n", qPrintable(arg));
            return 2;
        }
        counts << n;
    }
    if (counts.isEmpty())
        counts = {1, 4, 8, 16};

    int frozenSeconds = 0;
    if (parser.isSet(frozenOpt)) {
        bool ok = false;
        frozenSeconds = parser.value(frozenOpt).toInt(&ok);
        if (!ok || frozenSeconds < 1) {
            std::fprintf(stderr, "station-load: '%s' não é um número de segundos\n",
                         qPrintable(parser.value(frozenOpt)));
            return 2;
        }
    }

    QStringList faults;
    if (parser.isSet(slowOpt))
        faults << QStringLiteral("--fault") << QStringLiteral("slow=") + parser.value(slowOpt)
               << QStringLiteral("--fault") << QStringLiteral("tcp-slow=") + parser.value(slowOpt);

    bool startedServer = false;
    if (!serverListening()) {
        if (QProcess::execute(SourceDir() + QStringLiteral("/scripts/fb-server"), {QStringLiteral("start")}) != 0) {
            std::fprintf(stderr, "station-load: o servidor Firebird não iniciou\n");
            return 1;
        }
        startedServer = true;
    }

    int status = 0;
    {
        QTemporaryDir work;
        const QString templateDb = work.filePath(QStringLiteral("demo.fdb"));
        MakeDemoDatabase(templateDb);
        BureauSandbox sandbox(faults);
        try {
            for (int n : counts)
                runOnce(n, parser.isSet(sameOpt), parser.isSet(socketOpt), frozenSeconds, parser.isSet(sharedOpt),
                        templateDb, sandbox);
        } catch (const ScpcError& error) {
            std::fprintf(stderr, "station-load: %s\n", qPrintable(error.message()));
            status = 1;
        }
    }
    if (startedServer)
        QProcess::execute(SourceDir() + QStringLiteral("/scripts/fb-server"), {QStringLiteral("stop")});
    return status;
}
