#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace scpc::harness {

// How long one statement may run on a test database before the watchdog cancels it. Nothing the
// module does takes more than a fraction of a second; a statement still running after this is waiting
// on a lock that an uncommitted statement holds, and would otherwise wait until CTest's time-out.
constexpr int kStatementLimitSeconds = 15;

class StatementWatchdog;

// A private copy of the host database for one test: the template (built once per test run) is copied
// into a fresh folder, that folder becomes the current directory, and the alias's connection file
// there points at the copy with an empty Server, so the embedded engine serves it. While it lives, a
// watchdog cancels any statement on the copy that runs longer than the limit, so the test fails with
// the database's "cancelled" error within seconds instead of hanging.
class TestDb {
public:
    explicit TestDb(const QString& alias = QStringLiteral("TESTE"));
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    const QString& alias() const { return m_alias; }
    QString databasePath() const;
    QString dir() const { return m_dir.path(); }

    // Runs one statement on the copy outside the module's own code (to arrange or inspect rows).
    void exec(const QString& sql) const;
    QVariant scalar(const QString& sql) const;

    // A shorter limit for a test that shows the watchdog at work.
    void setStatementLimit(int seconds);

private:
    QString m_alias;
    QTemporaryDir m_dir;
    QString m_previousDir;
    std::unique_ptr<StatementWatchdog> m_watchdog;
};

// Writes a connection file for alias in the current directory.
void WriteConnectionFile(const QString& alias, const QString& server, const QString& database,
                         const QString& user = QStringLiteral("SYSDBA"), const QString& password = QString());

// Builds a host database at path with scripts/make-db from the schema and the demo seed: the store the
// benchmarks measure. Ends the program when the build fails.
void MakeDemoDatabase(const QString& path);

// The tests' template database: built once per test run (the build_template_db test), or the one
// SCPC_TEMPLATE_DB names.
QString TemplateDatabase();
// The source tree and the build tree this harness was built in.
QString SourceDir();
QString BinaryDir();

} // namespace scpc::harness
