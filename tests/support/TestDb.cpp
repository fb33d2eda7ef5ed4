/*
 * Gives a test its own copy of the template Firebird database in a temporary folder, together with
 * a connection file that names the copy. The constructor copies the template, moves the process
 * into that folder and writes the file there; the destructor moves the process back. exec and
 * scalar reach the copy through withDirect, over a connection opened and dropped within the call.
 * The current directory belongs to the whole process, so objects whose lives overlap must end in
 * reverse order.
 */
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>
#include <stdexcept>

namespace scpc::test {

QString TemplateDatabase() {
    const QString fromEnv = qEnvironmentVariable("SCPC_TEMPLATE_DB");
    return fromEnv.isEmpty() ? QStringLiteral(SCPC_TEMPLATE_DB) : fromEnv;
}

QString SourceDir() {
    return QStringLiteral(SCPC_SOURCE_DIR);
}

ServerInfo FirebirdServer() {
    return {qEnvironmentVariable("SCPC_TEST_FB_HOST"), qEnvironmentVariable("SCPC_TEST_FB_PASSWORD")};
}

void WriteConnectionFile(const QString& alias, const QString& server, const QString& database, const QString& user,
                         const QString& password) {
    // The path is relative, so the file lands in whatever directory is current at the time of the
    // call.
    QFile file(QStringLiteral("FDConnectionDefs_%1.ini").arg(alias));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write connection file");
    const QString text =
        QStringLiteral("[FDConnectionDefs.ini]\r\nEncoding=UTF8\r\n\r\n[%1]\r\nDatabase=%2\r\nServer=%3\r\n"
                       "User_Name=%4\r\nPassword=%5\r\nDriverID=FB\r\nProtocol=TCPIP\r\n")
            .arg(alias, database, server, user, password);
    file.write(text.toUtf8());
}

TestDb::TestDb(const QString& alias) : m_alias(alias), m_previousDir(QDir::currentPath()) {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    const QString copy = databasePath();
    if (!QFile::copy(TemplateDatabase(), copy))
        qFatal("cannot copy the template database %s (was the build_template_db test run?)",
               qPrintable(TemplateDatabase()));
    // QFile::copy carries the permissions over, so a read-only template would otherwise give a
    // copy the tests cannot write to.
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::WriteGroup);
    // Must come before WriteConnectionFile, whose relative path then falls inside the temporary
    // folder.
    QDir::setCurrent(m_dir.path());
    WriteConnectionFile(m_alias, QString(), copy);
}

TestDb::~TestDb() {
    QDir::setCurrent(m_previousDir);
}

QString TestDb::databasePath() const {
    return m_dir.filePath(QStringLiteral("host.fdb"));
}

namespace {
template <typename F> auto withDirect(const QString& path, F&& f) {
    const QString name = QStringLiteral("testdb-") + QUuid::createUuid().toString(QUuid::Id128);
    // Declared before db so that it is destroyed after it: removeDatabase has to run once no
    // QSqlDatabase or QSqlQuery uses the name.
    struct Remover {
        QString n;
        ~Remover() { QSqlDatabase::removeDatabase(n); }
    } remover{name};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setDatabaseName(path);
    db.setUserName(QStringLiteral("SYSDBA"));
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    db.transaction();
    // The inner lambda destroys the query before the commit and the close.
    auto result = [&] {
        QSqlQuery q(db);
        return f(q);
    }();
    db.commit();
    db.close();
    return result;
}
} // namespace

void TestDb::exec(const QString& sql) const {
    withDirect(databasePath(), [&](QSqlQuery& q) {
        if (!q.exec(sql))
            qFatal("test statement failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
        return 0;
    });
}

QVariant TestDb::scalar(const QString& sql) const {
    return withDirect(databasePath(), [&](QSqlQuery& q) {
        if (!q.exec(sql))
            qFatal("test query failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
        // An invalid QVariant means that no row came back.
        QVariant v = q.next() ? q.value(0) : QVariant();
        q.finish();
        return v;
    });
}

} // namespace scpc::test
