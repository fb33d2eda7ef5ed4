/*
 * Runs the bureau-sandbox program as a child process and talks to it through its standard output,
 * where it announces its ports, and through two files in a temporary folder, the request log and
 * the fault switches. The constructor returns only once the sandbox has said it is ready, so the
 * address methods can be used straight away. PointXmlAddress and PointSocket write those ports
 * into a database's configuration rows by way of SetConfigText. SetFaults writes what the sandbox
 * reads, and Requests parses what it logged.
 */
#include "harness/BureauSandbox.h"

#include "harness/DirectSql.h"
#include "harness/TestDb.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace scpc::harness {

QString LoggedRequest::header(const QString& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return QString();
}

// Each match adds 1, so a header sent twice gives 2, a repeat that header() would not show.
int LoggedRequest::headerCount(const QString& name) const {
    int count = 0;
    for (const auto& pair : headers)
        count += pair.first.compare(name, Qt::CaseInsensitive) == 0;
    return count;
}

BureauSandbox::BureauSandbox(const QStringList& extraArguments, Bookkeeping bookkeeping) {
    // The child's standard input is a pipe held by this process. With --exit-with-stdin it ends
    // when that pipe closes, which covers a test that dies without running the destructor.
    QStringList arguments{QStringLiteral("--answers"), SourceDir() + QStringLiteral("/tools/bureau-sandbox/answers"),
                          QStringLiteral("--exit-with-stdin")};
    if (bookkeeping == Bookkeeping::On)
        arguments += {QStringLiteral("--log"), m_dir.filePath(QStringLiteral("requests.log")),
                      QStringLiteral("--control"), m_dir.filePath(QStringLiteral("faults.txt"))};
    arguments += extraArguments;
    // Standard error is passed on to the terminal, while standard output stays readable here
    // because the port announcements come through it.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(BinaryDir() + QStringLiteral("/bureau-sandbox"), arguments);
    if (!m_process.waitForStarted(10000))
        qFatal("bureau-sandbox did not start: %s", qPrintable(m_process.errorString()));

    // The program announces "<listener> <port>" lines and then "ready".
    QDeadlineTimer deadline(15000);
    for (;;) {
        // Lines already received are used up before the deadline and the process state are
        // checked. A line such as "http 40123" stores 40123 under "http"; one that is not two
        // words is skipped.
        while (m_process.canReadLine()) {
            const QString line = QString::fromLatin1(m_process.readLine()).trimmed();
            if (line == QStringLiteral("ready"))
                return;
            const QStringList parts = line.split(u' ');
            if (parts.size() == 2)
                m_ports.insert(parts[0], parts[1].toUShort());
        }
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            qFatal("bureau-sandbox did not announce its ports");
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

BureauSandbox::~BureauSandbox() {
    // Waits after the kill so that the process has let go of its files before m_dir, destroyed
    // later, removes the folder.
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString BureauSandbox::xmlAddress() const {
    return QStringLiteral("http://127.0.0.1:%1/spcaxml").arg(port(QStringLiteral("http")));
}

void BureauSandbox::PointXmlAddress(const TestDb& db) const {
    PointXmlAddress(db.databasePath());
}

void BureauSandbox::PointXmlAddress(const QString& databasePath) const {
    SetConfigText(databasePath, 1077, xmlAddress());
}

void BureauSandbox::PointSocket(const TestDb& db, bool blocks) const {
    PointSocket(db.databasePath(), blocks);
}

void BureauSandbox::PointSocket(const QString& databasePath, bool blocks) const {
    SetConfigText(databasePath, 128, QStringLiteral("127.0.0.1"));
    // Stored as text, like the other configuration values; a listener that was not announced gives
    // "0".
    SetConfigText(databasePath, 129, QString::number(socketPort(blocks)));
}

void BureauSandbox::SetFaults(const QStringList& switches) const {
    // Written aside and renamed, so the sandbox never reads half a file.
    const QString path = m_dir.filePath(QStringLiteral("faults.txt"));
    QFile file(path + QStringLiteral(".new"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the sandbox's fault switches");
    file.write(switches.join(u'\n').toUtf8());
    file.close();
    // QFile::rename does not replace an existing file, so the old switches go first. On the first
    // call there are none, and the failed removal does not matter.
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".new"), path);
}

QList<LoggedRequest> BureauSandbox::Requests() const {
    QList<LoggedRequest> requests;
    QFile file(m_dir.filePath(QStringLiteral("requests.log")));
    // With Bookkeeping::Off, or before anything is logged, there is no file and the list is empty.
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        LoggedRequest r;
        r.channel = o.value(QStringLiteral("channel")).toString();
        r.method = o.value(QStringLiteral("method")).toString();
        r.path = o.value(QStringLiteral("path")).toString();
        for (const QJsonValue& h : o.value(QStringLiteral("headers")).toArray())
            r.headers.append({h.toArray().at(0).toString(), h.toArray().at(1).toString()});
        // The body travels as Base64 so that bytes which are not valid text survive the JSON line
        // unchanged.
        r.body = QByteArray::fromBase64(o.value(QStringLiteral("bodyBase64")).toString().toLatin1());
        for (const QJsonValue& f : o.value(QStringLiteral("faults")).toArray())
            r.faults.append(f.toString());
        r.answer = o.value(QStringLiteral("answer")).toString();
        requests.append(r);
    }
    return requests;
}

void SetConfigText(const TestDb& db, int code, const QString& text) {
    SetConfigText(db.databasePath(), code, text);
}

void SetConfigText(const QString& databasePath, int code, const QString& text) {
    // Matching on the code makes this an update when the row exists and an insert otherwise, so
    // repeated calls keep one row per code.
    DirectExec(databasePath,
               QStringLiteral("update or insert into TBL_CONFIGURACAO (N_CODIGOCONFIGURACAO, STR_RESPOTA) "
                              "values (:code, :text) matching (N_CODIGOCONFIGURACAO)"),
               {{QStringLiteral("code"), code}, {QStringLiteral("text"), text}});
}

void RemoveConfig(const TestDb& db, int code) {
    db.exec(QStringLiteral("delete from TBL_CONFIGURACAO where N_CODIGOCONFIGURACAO = %1").arg(code));
}

} // namespace scpc::harness
