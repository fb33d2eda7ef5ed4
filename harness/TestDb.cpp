/*
 * Gives each test a private copy of the template database in a temporary folder, with a connection
 * file beside it and the current directory moved there. A watchdog thread looks after the copy for
 * as long as the TestDb lives and cancels statements stuck on a lock, so a blocked test ends with
 * an error instead of hanging. Construction goes folder, copy, directory, connection file,
 * watchdog; destruction stops the watchdog before it leaves the folder.
 */
#include "harness/TestDb.h"

#include "harness/DirectSql.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace scpc::harness {

QString TemplateDatabase() {
    // The environment variable wins over the path built in at compile time.
    const QString fromEnv = qEnvironmentVariable("SCPC_TEMPLATE_DB");
    return fromEnv.isEmpty() ? QStringLiteral(SCPC_TEMPLATE_DB) : fromEnv;
}

QString SourceDir() {
    return QStringLiteral(SCPC_SOURCE_DIR);
}

QString BinaryDir() {
    return QStringLiteral(SCPC_BINARY_DIR);
}

void MakeDemoDatabase(const QString& path) {
    if (QProcess::execute(SourceDir() + QStringLiteral("/scripts/make-db"), {path}) != 0)
        qFatal("cannot build the demo database %s", qPrintable(path));
}

void WriteConnectionFile(const QString& alias, const QString& server, const QString& database, const QString& user,
                         const QString& password) {
    // The name is relative, so the file lands in the current directory; callers change to the
    // wanted folder first.
    QFile file(QStringLiteral("FDConnectionDefs_%1.ini").arg(alias));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write connection file");
    // The five values are filled in by one arg() call, so a percent sign and digit inside a path
    // or password is not taken for another placeholder.
    const QString text =
        QStringLiteral("[FDConnectionDefs.ini]\r\nEncoding=UTF8\r\n\r\n[%1]\r\nDatabase=%2\r\nServer=%3\r\n"
                       "User_Name=%4\r\nPassword=%5\r\nDriverID=FB\r\nProtocol=TCPIP\r\n")
            .arg(alias, database, server, user, password);
    file.write(text.toUtf8());
}

// Watches one database copy from a thread of its own. It looks only after the limit has passed, so a
// test that finishes sooner never pays for it; from then on it polls the engine's monitoring tables
// once a second and cancels statements that have been running longer than the limit.
class StatementWatchdog {
public:
    explicit StatementWatchdog(const QString& path) : m_path(path), m_thread([this] { run(); }) {}
    ~StatementWatchdog() {
        {
            // The flag is set under the mutex so that the thread cannot miss it between testing
            // m_stop and starting to wait.
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void setLimit(int seconds) { m_limit = seconds; }

private:
    // The limit counts twice: from the thread's start until the first look, and then as the age a
    // statement must pass. With a limit of 5, wake-ups in the first five seconds do nothing.
    void run() {
        const auto start = std::chrono::steady_clock::now();
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            // Waiting releases the mutex, so the destructor can get in and cut the second short.
            // An early wake-up only brings the checks forward.
            m_wake.wait_for(lock, std::chrono::seconds(1));
            if (m_stop)
                break;
            if (std::chrono::steady_clock::now() - start < std::chrono::seconds(m_limit))
                continue;
            // The database work runs unlocked, so the destructor can set m_stop meanwhile; the
            // loop condition sees it once the pass is over.
            lock.unlock();
            cancelLongStatements();
            lock.lock();
        }
    }

    void cancelLongStatements() {
        const QString name = QStringLiteral("watchdog-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
            db.setDatabaseName(m_path);
            db.setUserName(QStringLiteral("SYSDBA"));
            // Another process (the module under test) may hold the file; then there is nothing to do here.
            if (db.open()) {
                // Firebird's monitoring tables show one fixed picture per transaction, so each
                // pass opens a new one to see the current statements.
                db.transaction();
                QSqlQuery find(db);
                // State 1 means a statement is running, and the watchdog's own connection is left
                // out. The limit is negated to count back: 30 becomes dateadd(-30 second to
                // current_timestamp).
                find.prepare(
                    QStringLiteral("select MON$STATEMENT_ID, MON$SQL_TEXT from MON$STATEMENTS where MON$STATE = 1 "
                                   "and MON$ATTACHMENT_ID <> current_connection "
                                   "and MON$TIMESTAMP < dateadd(%1 second to current_timestamp)")
                        .arg(-m_limit));
                // The list is read to its end and the query finished before the first
                // cancellation.
                QList<std::pair<qint64, QString>> stuck;
                if (find.exec()) {
                    while (find.next())
                        stuck.append({find.value(0).toLongLong(), find.value(1).toString().simplified()});
                }
                find.finish();
                for (const auto& [id, text] : stuck) {
                    qWarning("watchdog: a statement ran for more than %d s, waiting on a lock an uncommitted "
                             "statement holds; cancelling it: %s",
                             int(m_limit), qPrintable(text.left(300)));
                    QSqlQuery cancel(db);
                    cancel.exec(QStringLiteral("delete from MON$STATEMENTS where MON$STATEMENT_ID = %1").arg(id));
                }
                db.commit();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }

    QString m_path;
    // Atomic because setLimit writes it from the test's thread while the watchdog reads it without
    // the mutex.
    std::atomic<int> m_limit{kStatementLimitSeconds};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread; // last: it starts running in the constructor
};

TestDb::TestDb(const QString& alias) : m_alias(alias), m_previousDir(QDir::currentPath()) {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    const QString copy = databasePath();
    if (!QFile::copy(TemplateDatabase(), copy))
        qFatal("cannot copy the template database %s (was the build_template_db test run?)",
               qPrintable(TemplateDatabase()));
    // QFile::copy carries the template's permissions over, so a read-only template would give a
    // copy that cannot be written.
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::WriteGroup);
    // Must come before WriteConnectionFile, which writes to the current directory.
    QDir::setCurrent(m_dir.path());
    WriteConnectionFile(m_alias, QString(), copy);
    m_watchdog = std::make_unique<StatementWatchdog>(copy);
}

TestDb::~TestDb() {
    // Joins the thread first, so no watchdog connection is open on the copy when the folder goes.
    m_watchdog.reset();
    QDir::setCurrent(m_previousDir);
}

void TestDb::setStatementLimit(int seconds) {
    // Can be changed while the watchdog runs; its next wake-up uses the new value.
    m_watchdog->setLimit(seconds);
}

QString TestDb::databasePath() const {
    return m_dir.filePath(QStringLiteral("host.fdb"));
}

void TestDb::exec(const QString& sql) const {
    DirectExec(databasePath(), sql);
}

QVariant TestDb::scalar(const QString& sql) const {
    return DirectScalar(databasePath(), sql);
}

} // namespace scpc::harness
