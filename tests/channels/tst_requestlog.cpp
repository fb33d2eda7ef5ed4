// The request log: what both channels leave in it (the passwords never), and how the files stay within
// their cap, their owner and their days.
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Catalogue.h"
#include "model/ConfigurationCodes.h"
#include "harness/BureauSandbox.h"
#include "harness/HeadlessView.h"
#include "harness/TestDb.h"
#include "scpc/socket/SocketTransport.h"
#include "scpc/xml/HttpTransport.h"
#include "workflow/ChannelSocket.h"
#include "workflow/ChannelXml.h"
#include "workflow/Launch.h"
#include "workflow/ReportDisplay.h"
#include "workflow/RequestLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTest>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace scpc;
using namespace scpc::harness;

namespace {

const QString kXmlPassword = QStringLiteral("XmlSenha#1391"); // configuration 1391 of the test seed
const QString kSocketPassword = QStringLiteral("TAV2024");    // configuration 127

QList<QJsonObject> Entries(const QString& path) {
    QList<QJsonObject> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        entries.append(QJsonDocument::fromJson(line).object());
    }
    return entries;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

RequestLogEntry Entry(const QString& request, const QString& answer = QString()) {
    RequestLogEntry entry;
    entry.Time = QDateTime::currentDateTime();
    entry.Channel = QStringLiteral("XML");
    entry.Address = QStringLiteral("http://127.0.0.1:1/spcaxml");
    entry.Status = kLogAnswered;
    entry.DurationMs = 12;
    entry.Request = request;
    entry.Answer = answer;
    return entry;
}

// One station's module writing the log: `count` entries named "<station> <n>", with an entry of 31 days
// ago after every fourth (the next write prunes it, rewriting the file), into a log of files of
// `cap` bytes. Gives how many writes failed.
int WriteAsAStation(const QString& folder, int station, int count, qint64 cap, int files) {
    RequestLog log(folder, cap, files, 30);
    int failed = 0;
    for (int n = 0; n < count; ++n) {
        if (!log.Write(Entry(QStringLiteral("%1 %2 ").arg(station).arg(n) + QString(200, u'x'))))
            ++failed;
        if (n % 4 == 3) {
            RequestLogEntry old = Entry(QStringLiteral("velho"));
            old.Time = QDateTime::currentDateTime().addDays(-31);
            if (!log.Write(old))
                ++failed;
        }
    }
    return failed;
}

// The switch that makes this program one station writing the log (see main).
const char kStationSwitch[] = "--station-writes-log";

QStringList StationArguments(const QString& folder, int station, int count, qint64 cap, int files) {
    return {QLatin1String(kStationSwitch), folder, QString::number(station), QString::number(count),
            QString::number(cap), QString::number(files)};
}

// A closed loopback port: nothing listens there.
quint16 ClosedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

class TestRequestLog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void bothChannelsLogWithPasswordsMasked_data();
    void bothChannelsLogWithPasswordsMasked();
    void failuresAreLogged_data();
    void failuresAreLogged();
    void rotationKeepsTheCap();
    void oversizeEntryIsCut();
    void filesAreTheOwnersAlone();
    void oldEntriesAreDropped();
    void retentionFromTheEnvironment_data();
    void retentionFromTheEnvironment();
    void unwritableFolderDoesNotStopTheConsultation();
    void stillConnectedSocketIsLogged();
    void concurrentWritersLoseNothing_data();
    void concurrentWritersLoseNothing();
    void linksAreRefused_data();
    void linksAreRefused();

private:
    ConsultationRun run(const QString& code) const;
    QString logPath() const { return QDir(RequestLogDirectory()).filePath(kRequestLogFileName); }

    QTemporaryDir m_programDir;
    ScopedProgramDirectory m_programDirSeam{m_programDir.path()};
    ScopedReportPause m_noPause{0};
    ScopedXmlTimeouts m_xmlWaits{{3000, 3000}};
    ScopedSocketTimeouts m_socketWaits{{3000, 3000, 3000}};
    std::unique_ptr<BureauSandbox> m_sandbox;
    std::unique_ptr<TestDb> m_db;
    harness::HeadlessView m_view;
};

void TestRequestLog::initTestCase() {
    m_sandbox = std::make_unique<BureauSandbox>();
}

void TestRequestLog::init() {
    m_sandbox->SetFaults();
    m_db.reset();
    m_db = std::make_unique<TestDb>();
    m_sandbox->PointXmlAddress(*m_db);
    m_sandbox->PointSocket(*m_db);
    QDir(RequestLogDirectory()).removeRecursively();
}

ConsultationRun TestRequestLog::run(const QString& code) const {
    ConsultationRun r(ReadLaunchArguments({QStringLiteral("1"), QStringLiteral("5"), m_db->alias(), QString(),
                                           QStringLiteral("Consulta"), QStringLiteral("1")}));
    r.Settings = LoadStartupSettings(m_db->alias());
    r.QueryTypes = ListQueryTypes(QStringLiteral("F"), m_db->alias());
    if (!r.QueryTypes.Locate(code))
        qFatal("type %s is not in the test catalogue", qPrintable(code));
    r.DocumentIsCpf = true;
    r.DocumentText = QStringLiteral("529.982.247-25");
    r.DocumentDigits = QStringLiteral("52998224725");
    return r;
}

void TestRequestLog::bothChannelsLogWithPasswordsMasked_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("password");
    QTest::newRow("XML") << QStringLiteral("222") << QStringLiteral("XML") << kXmlPassword;
    QTest::newRow("socket") << QStringLiteral("100") << QStringLiteral("Socket") << kSocketPassword;
}

void TestRequestLog::bothChannelsLogWithPasswordsMasked() {
    QFETCH(QString, code);
    QFETCH(QString, channel);
    QFETCH(QString, password);
    ConsultationRun r = run(code);
    const bool xml = channel == u"XML";
    r.Complement.Razao = QStringLiteral("Luís Antônio Gonçalves");
    // An address typed with blanks around it still reaches the service.
    if (xml)
        SetConfigText(*m_db, ConfigCode::XmlServiceAddress, u' ' + m_sandbox->xmlAddress() + u' ');
    QVERIFY(xml ? ConsultViaXml(r, m_view) : ConsultarSocket(r, m_view));

    // The bureau got the password; the log did not.
    QVERIFY(m_sandbox->Requests().constLast().body.contains(password.toLatin1()));
    const QByteArray raw = ReadAll(logPath());
    QVERIFY(!raw.isEmpty());
    QVERIFY(!raw.contains(password.toUtf8()));

    const QList<QJsonObject> entries = Entries(logPath());
    QCOMPARE(entries.size(), 1);
    const QJsonObject e = entries.first();
    QCOMPARE(e.value(u"canal").toString(), channel);
    QCOMPARE(e.value(u"situacao").toString(), kLogAnswered);
    QCOMPARE(e.value(u"endereco").toString(),
             xml ? m_sandbox->xmlAddress() : QStringLiteral("127.0.0.1:%1").arg(m_sandbox->socketPort()));
    // Local time with its offset from UTC.
    const QString hora = e.value(u"hora").toString();
    QVERIFY(QDateTime::fromString(hora, Qt::ISODateWithMs).isValid());
    QVERIFY2(QRegularExpression(QStringLiteral("T\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$")).match(hora).hasMatch(),
             qPrintable(hora));
    QVERIFY(e.value(u"duracao_ms").toInteger(-1) >= 0);
    // The request as sent but for the password, the answer as received.
    const QString request = e.value(u"pedido").toString();
    if (xml) {
        QVERIFY(request.contains(QStringLiteral("<S-SENHA>********</S-SENHA>")));
        QVERIFY(request.contains(QStringLiteral("<S-CPF>529.982.247-25</S-CPF>")));
        QCOMPARE(e.value(u"resposta").toString(), r.Record.m_stringdedados);
    } else {
        QCOMPARE(request, r.Record.m_stringdedados_Input);
        QCOMPARE(request.mid(31, 8), QStringLiteral("********"));
        // Byte for byte what the wire carried, but for the password.
        const QString wire = QString::fromLatin1(m_sandbox->Requests().constLast().body);
        QCOMPARE(request.left(31) + request.mid(39), wire.left(31) + wire.mid(39));
        QVERIFY(wire.contains(QStringLiteral("Luis Antonio Goncalves")));
        QCOMPARE(e.value(u"resposta").toString(), r.Socket.RespostaSocket);
    }
}

void TestRequestLog::failuresAreLogged_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("XML refused") << QStringLiteral("222") << QStringLiteral("refused")
                                 << QStringLiteral("Não foi possível conectar ao serviço de consulta XML");
    QTest::newRow("XML refused, a password in the address") << QStringLiteral("222") << QStringLiteral("refused-userinfo")
                                                            << QStringLiteral("Não foi possível conectar ao serviço");
    QTest::newRow("XML invalid address with a password and a key")
        << QStringLiteral("222") << QStringLiteral("invalid-userinfo") << QStringLiteral("inválido: 'http://***@127.0.0.1:99999/spcaxml?***'");
    QTest::newRow("XML time-out") << QStringLiteral("222") << QStringLiteral("slow=5")
                                  << QStringLiteral("não respondeu em 3 segundos");
    QTest::newRow("XML unreadable answer") << QStringLiteral("222") << QStringLiteral("malformed")
                                           << QStringLiteral("Erro ao ler a resposta XML");
    QTest::newRow("socket refused") << QStringLiteral("100") << QStringLiteral("refused")
                                    << QStringLiteral("Não foi possível conectar ao SCPC");
    QTest::newRow("socket time-out") << QStringLiteral("100") << QStringLiteral("tcp-slow=5")
                                     << QStringLiteral("não respondeu em 3 segundos");
}

void TestRequestLog::failuresAreLogged() {
    QFETCH(QString, code);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    ConsultationRun r = run(code);
    const bool xml = code == u"222";
    if (fault == u"invalid-userinfo") {
        SetConfigText(*m_db, ConfigCode::XmlServiceAddress,
                      QStringLiteral("http://loja:SenhaNaUrl@127.0.0.1:99999/spcaxml?senha=SenhaNaUrl"));
    } else if (fault == u"refused-userinfo") {
        SetConfigText(*m_db, ConfigCode::XmlServiceAddress,
                      QStringLiteral("http://loja:SenhaNaUrl@127.0.0.1:%1/spcaxml").arg(ClosedPort()));
    } else if (fault == u"refused") {
        if (xml)
            SetConfigText(*m_db, ConfigCode::XmlServiceAddress, QStringLiteral("http://127.0.0.1:%1/spcaxml").arg(ClosedPort()));
        else
            r.Settings.SocketPort = QString::number(ClosedPort());
    } else {
        m_sandbox->SetFaults({fault});
    }

    QString shown; // what the operator's alert would say
    try {
        xml ? ConsultViaXml(r, m_view) : ConsultarSocket(r, m_view);
        QFAIL("the consultation did not fail");
    } catch (const ScpcError& error) {
        shown = error.message();
    }
    QVERIFY2(!shown.contains(QStringLiteral("SenhaNaUrl")), qPrintable(shown));

    const QList<QJsonObject> entries = Entries(logPath());
    QCOMPARE(entries.size(), 1);
    const QJsonObject e = entries.first();
    QCOMPARE(e.value(u"situacao").toString(), kLogFailed);
    QVERIFY2(e.value(u"mensagem").toString().contains(message), qPrintable(e.value(u"mensagem").toString()));
    QVERIFY(!e.value(u"pedido").toString().isEmpty());
    QVERIFY(!ReadAll(logPath()).contains((xml ? kXmlPassword : kSocketPassword).toUtf8()));
    QVERIFY(!ReadAll(logPath()).contains("SenhaNaUrl"));
    if (fault == u"malformed") // the answer that could not be read is what support needs to see
        QVERIFY(!e.value(u"resposta").toString().isEmpty());
}

void TestRequestLog::rotationKeepsTheCap() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Logs"));
    const qint64 cap = 1000;
    RequestLog log(folder, cap, 3, 30);
    // Each entry takes about a third of a file.
    for (int i = 0; i < 40; ++i)
        QVERIFY(log.Write(Entry(QStringLiteral("pedido %1 ").arg(i) + QString(200, u'x'))));

    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files, (QStringList{QStringLiteral("consultas.log"), QStringLiteral("consultas.log.1"),
                                 QStringLiteral("consultas.log.2")}));
    QList<int> numbers;
    for (int index = 2; index >= 0; --index) {
        QVERIFY(QFileInfo(log.FilePath(index)).size() <= cap);
        for (const QJsonObject& e : Entries(log.FilePath(index)))
            numbers.append(e.value(u"pedido").toString().section(u' ', 1, 1).toInt());
    }
    // The newest entries, in order, none lost between the files kept.
    QVERIFY(numbers.size() >= 6);
    QCOMPARE(numbers.constLast(), 39);
    for (qsizetype i = 1; i < numbers.size(); ++i)
        QCOMPARE(numbers[i], numbers[i - 1] + 1);
}

void TestRequestLog::oversizeEntryIsCut() {
    QTemporaryDir dir;
    RequestLog log(dir.path(), 2000, 2, 30);
    QVERIFY(log.Write(Entry(QStringLiteral("pedido"), QString(50000, u'é'))));
    QVERIFY(QFileInfo(log.FilePath(0)).size() <= 2000);
    const QJsonObject e = Entries(log.FilePath(0)).first();
    QCOMPARE(e.value(u"pedido").toString(), QStringLiteral("pedido"));
    QVERIFY(e.value(u"resposta").toString().endsWith(QStringLiteral("[...cortado]")));
}

void TestRequestLog::filesAreTheOwnersAlone() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Logs"));
    RequestLog log(folder, 600, 3, 30);
    for (int i = 0; i < 6; ++i)
        QVERIFY(log.Write(Entry(QString(200, u'x'))));
    // A file someone left open to all is closed again at the next write.
    QFile::setPermissions(log.FilePath(0), QFile::permissions(log.FilePath(0)) | QFileDevice::ReadOther);
    QVERIFY(log.Write(Entry(QStringLiteral("pedido"))));

    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(folder) & all, owner | QFileDevice::ExeOwner);
    for (int index = 0; index < 3; ++index)
        QCOMPARE(QFile::permissions(log.FilePath(index)) & all, owner);

    // A folder the store made before the module keeps its mode: the module did not create it. Its log
    // files are the owner's alone all the same.
    const QString theirs = dir.filePath(QStringLiteral("Deles"));
    const QFileDevice::Permissions open = owner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QVERIFY(QDir().mkdir(theirs, open));
    RequestLog their(theirs, 600, 3, 30);
    QVERIFY(their.Write(Entry(QStringLiteral("pedido"))));
    QCOMPARE(QFile::permissions(theirs) & all, open);
    QCOMPARE(QFile::permissions(their.FilePath(0)) & all, owner);
}

void TestRequestLog::oldEntriesAreDropped() {
    QTemporaryDir dir;
    RequestLog log(dir.path(), 400, 4, 30);
    const QDateTime now = QDateTime::currentDateTime();
    // Two files' worth of entries 40 days ago, then one 10 days ago in the same file as an old one.
    RequestLogEntry old = Entry(QString(250, u'o'));
    old.Time = now.addDays(-40);
    QVERIFY(log.Write(old, old.Time));
    QVERIFY(log.Write(old, old.Time));
    RequestLogEntry recent = Entry(QStringLiteral("recente"));
    recent.Time = now.addDays(-10);
    QVERIFY(log.Write(recent, recent.Time));
    QVERIFY(QFileInfo::exists(log.FilePath(1)));
    // Files keep the time of their last write: the first one's entries are 40 days old.
    QFile file(log.FilePath(1));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(old.Time, QFileDevice::FileModificationTime));
    file.close();

    RequestLogEntry today = Entry(QStringLiteral("hoje"));
    QVERIFY(log.Write(today, now));

    QVERIFY(!QFileInfo::exists(log.FilePath(1)) || Entries(log.FilePath(1)).isEmpty());
    QStringList requests;
    for (int index = 3; index >= 0; --index)
        for (const QJsonObject& e : Entries(log.FilePath(index)))
            requests.append(e.value(u"pedido").toString());
    QCOMPARE(requests, (QStringList{QStringLiteral("recente"), QStringLiteral("hoje")}));

    // No retention: no log at all, and what there was goes.
    RequestLog none(dir.path(), 400, 4, 0);
    QVERIFY(!none.Write(today, now));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TestRequestLog::retentionFromTheEnvironment_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("days");
    QTest::newRow("unset") << QByteArray() << kRequestLogRetentionDays;
    QTest::newRow("7") << QByteArrayLiteral("7") << 7;
    QTest::newRow("0: no log") << QByteArrayLiteral("0") << 0;
    QTest::newRow("negative") << QByteArrayLiteral("-3") << kRequestLogRetentionDays;
    QTest::newRow("not a number") << QByteArrayLiteral("trinta") << kRequestLogRetentionDays;
}

void TestRequestLog::retentionFromTheEnvironment() {
    QFETCH(QByteArray, value);
    QFETCH(int, days);
    if (value.isNull())
        qunsetenv(kRequestLogRetentionVariable);
    else
        qputenv(kRequestLogRetentionVariable, value);
    QCOMPARE(RequestLogRetentionDays(), days);
    qunsetenv(kRequestLogRetentionVariable);
}

void TestRequestLog::unwritableFolderDoesNotStopTheConsultation() {
    // A file where the log's folder should be: nothing can be written there.
    QFile blocker(RequestLogDirectory());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ConsultationRun r = run(QStringLiteral("222"));
    QVERIFY(ConsultViaXml(r, m_view));
    QVERIFY(!r.Record.m_stringdedados.isEmpty());
    QVERIFY(QFile::remove(RequestLogDirectory()));
}

// A socket still open from an earlier attempt: nothing goes out, and the log says why.
void TestRequestLog::stillConnectedSocketIsLogged() {
    ConsultationRun r = run(QStringLiteral("100"));
    const qsizetype before = m_sandbox->Requests().size();
    r.Channels.Sock1().Transport->Connect(QStringLiteral("127.0.0.1"), quint16(m_sandbox->socketPort()));
    QVERIFY(!ConsultarSocket(r, m_view));
    r.Channels.Sock1().Transport->Disconnect();

    const QList<QJsonObject> entries = Entries(logPath());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().value(u"situacao").toString(), kLogFailed);
    QVERIFY(entries.first().value(u"mensagem").toString().contains(QStringLiteral("ainda estava aberta")));
    QCOMPARE(entries.first().value(u"pedido").toString().mid(31, 8), QStringLiteral("********"));
    // Waits for nothing to come: the socket was closed without a write, so no request can be on its way;
    // the pause only gives a wrong one the chance to show, and a slow machine cannot fail this.
    QTest::qWait(100);
    QCOMPARE(m_sandbox->Requests().size(), before);
}

void TestRequestLog::concurrentWritersLoseNothing_data() {
    QTest::addColumn<bool>("processes");
    QTest::newRow("8 station processes") << true;
    QTest::newRow("8 threads") << false;
}

// Stations started from one program folder write one log at once: every entry is there exactly once and
// every line is whole JSON, while the files rotate (each holds a few entries) and are pruned (an old entry
// now and then makes the next write rewrite the file) under the writers' feet.
void TestRequestLog::concurrentWritersLoseNothing() {
    QFETCH(bool, processes);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Logs"));
    constexpr int kStations = 8;
    constexpr int kEntries = 30;
    constexpr qint64 kCap = 2000;
    constexpr int kFiles = 100; // room for every entry: none is dropped by design
    if (processes) {
        std::vector<std::unique_ptr<QProcess>> stations;
        for (int station = 0; station < kStations; ++station) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            process->start(QCoreApplication::applicationFilePath(),
                           StationArguments(folder, station, kEntries, kCap, kFiles));
            stations.push_back(std::move(process));
        }
        for (auto& process : stations) {
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
        }
    } else {
        std::vector<std::thread> stations;
        std::atomic<int> failed{0};
        for (int station = 0; station < kStations; ++station)
            stations.emplace_back([&, station] { failed += WriteAsAStation(folder, station, kEntries, kCap, kFiles); });
        for (std::thread& thread : stations)
            thread.join();
        QCOMPARE(failed.load(), 0);
    }

    QSet<QString> seen;
    QStringList twice, broken, overCap;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        const int number = name.startsWith(u"consultas.log.") ? name.mid(14).toInt() : 0;
        QVERIFY2(name == u"consultas.log" || (number > 0 && number < kFiles), qPrintable(name));
        const QByteArray content = ReadAll(QDir(folder).filePath(name));
        if (content.size() > kCap)
            overCap << name;
        if (!content.endsWith('\n'))
            broken << name + QStringLiteral(": no line end at the end");
        for (const QByteArray& line : content.split('\n')) {
            if (line.isEmpty())
                continue;
            QJsonParseError error;
            const QJsonObject e = QJsonDocument::fromJson(line, &error).object();
            if (error.error != QJsonParseError::NoError || e.isEmpty()) {
                broken << name + QStringLiteral(": ") + QString::fromUtf8(line.left(60));
                continue;
            }
            const QString request = e.value(u"pedido").toString();
            if (request == u"velho")
                continue;
            const QString entry = request.section(u' ', 0, 1);
            if (seen.contains(entry))
                twice << entry;
            seen.insert(entry);
        }
    }
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(u' ')));
    QCOMPARE(seen.size(), kStations * kEntries); // none lost
    QVERIFY2(overCap.isEmpty(), qPrintable(overCap.join(u' ')));
}

void TestRequestLog::linksAreRefused_data() {
    QTest::addColumn<QString>("link");
    QTest::newRow("Logs links to a shared folder") << "Logs";
    QTest::newRow("consultas.log links to another file") << "consultas.log";
    QTest::newRow("consultas.log.2 links to another file") << "consultas.log.2";
    QTest::newRow("consultas.log is a hard link to another file") << "hard";
}

// A link where the log lies is never followed: nothing is written, no mode changes (neither the link's
// target's nor a folder's the module did not create), and a station says so once on its error output.
void TestRequestLog::linksAreRefused() {
    QFETCH(QString, link);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Logs"));
    const QString shared = dir.filePath(QStringLiteral("compartilhada"));
    const QString other = dir.filePath(QStringLiteral("outro.txt"));
    QVERIFY(QDir().mkdir(shared));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    {
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("outro arquivo\n");
    }
    QVERIFY(::chmod(QFile::encodeName(other).constData(), 0644) == 0);
    if (link == u"Logs") {
        QVERIFY(QFile::link(shared, folder));
    } else {
        // A folder the store made itself, open to its group: the module did not create it.
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        const QString name = QDir(folder).filePath(link == u"hard" ? QStringLiteral("consultas.log") : link);
        if (link == u"hard")
            QVERIFY(::link(QFile::encodeName(other).constData(), QFile::encodeName(name).constData()) == 0);
        else
            QVERIFY(QFile::link(other, name));
    }
    const auto modeOf = [](const QString& path) {
        struct stat info = {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 07777;
    };

    QProcess station;
    station.start(QCoreApplication::applicationFilePath(), StationArguments(folder, 1, 3, 100000, 10));
    QVERIFY(station.waitForFinished(30000));
    QCOMPARE(station.exitCode(), 3); // three writes, none written
    const QList<QByteArray> said = station.readAllStandardError().trimmed().split('\n');
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains("é um link") && said.first().contains("registro de consultas"),
             said.first().constData());

    QCOMPARE(modeOf(shared), 01777u);
    QVERIFY(QDir(shared).isEmpty());
    QCOMPARE(modeOf(other), 0644u);
    QCOMPARE(ReadAll(other), QByteArray("outro arquivo\n"));
    if (link != u"Logs") {
        QCOMPARE(modeOf(folder), 0755u);
        // Nothing of the log beside the link either.
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::System);
        QCOMPARE(left, QStringList{link == u"hard" ? QStringLiteral("consultas.log") : link});
    }
}

// This program is also one station writing the log, for the tests that need several processes at it.
int main(int argc, char* argv[]) {
    if (argc == 7 && qstrcmp(argv[1], kStationSwitch) == 0) {
        QCoreApplication app(argc, argv);
        const QStringList a = app.arguments();
        return std::min(100, WriteAsAStation(a[2], a[3].toInt(), a[4].toInt(), a[5].toLongLong(), a[6].toInt()));
    }
    QApplication app(argc, argv);
    TestRequestLog test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_requestlog.moc"
