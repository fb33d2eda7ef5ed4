#pragma once

#include "dao/DAO.DbThread.h"

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

namespace scpc {

class RowLock;
struct SqlStatement;

// The values read back from a connection-definition file.
struct ConnectionDefinition {
    QString Server;
    QString UserName;
    QString Password;
    QString Database;
};

// Named parameters of one statement, bound in the order given.
using SqlParams = QList<std::pair<QString, QVariant>>;

// One statement with its parameters, exactly as the data access runs it. The look-ups build theirs
// through the functions that return these, so the benchmarks' bare floors run the very same text
// through plain Qt SQL instead of a copy of it.
struct SqlStatement {
    QString sql;
    SqlParams params;
};

// One open connection to the host database. Owning and short-lived: closed and removed from Qt's
// registry when the handle dies, also during stack unwinding. Every statement runs in its own
// transaction, committed when it completes, and its query object is gone before the handle returns,
// so no attachment or lock can outlive the operation that opened it. The Qt connection behind it is
// never handed out: a query run past Select/Execute could keep a transaction open.
//
// The connection lives on a thread of its own (DbThread): opening it is bounded by the connect wait and
// every statement, commit and the close by the statement wait of CurrentDatabaseWaits(), after which
// the client's side of the connection is closed and DatabaseTimeout raised; the handle is then broken
// and every later call raises the same at once.
class DbConnection {
public:
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Runs a query and returns all its rows. Raises ScpcError with the database's message.
    QList<QSqlRecord> Select(const QString& sql, const SqlParams& params = {});
    // Runs a statement that returns no rows; gives the number of rows it changed.
    int Execute(const QString& sql, const SqlParams& params = {});
    QList<QSqlRecord> Select(const SqlStatement& statement) { return Select(statement.sql, statement.params); }
    int Execute(const SqlStatement& statement) { return Execute(statement.sql, statement.params); }

    // Runs body with every Select and Execute it makes on this connection inside one transaction,
    // committed when body returns and rolled back when it raises: for a few statements that must see
    // and change the database as one step (a row lock held from the first to the last).
    void Transaction(const std::function<void()>& body);

private:
    friend class TConnection;
    // Takes a row lock in a transaction of its own on this connection's attachment.
    friend std::unique_ptr<RowLock> LockRows(DbConnection&, const SqlStatement&, int);
    friend class RowLock;
    DbConnection(const QString& qtConnectionName, DatabaseWaits waits);
    void Open(const ConnectionDefinition& def, const QString& alias);
    // Runs task on the connection's thread within the statement wait (plus extraSeconds).
    void Run(std::function<void()> task, int extraSeconds = 0, OnQuit onQuit = OnQuit::KeepWaiting,
             const std::function<void()>& cancel = {});
    // The Firebird client's handle of the attachment (0 before it is open).
    unsigned int Attachment() const { return m_attachment; }
    void Abort();

    QString m_name;
    DatabaseWaits m_waits;
    unsigned int m_attachment = 0;
    bool m_inTransaction = false;
    std::unique_ptr<DbThread> m_thread;
};

using DbConnectionPtr = std::unique_ptr<DbConnection>;

// Columns are read by name; a column the statement did not deliver is a database fault, not a blank.
QVariant RecordColumn(const QSqlRecord& record, const QString& name);
QString RecordText(const QSqlRecord& record, const QString& name);

class TConnection {
public:
    TConnection() = delete;

    // A new, connected connection for the alias; the caller owns it. Creates the alias's
    // connection-definition file in the current directory when it is missing.
    static DbConnectionPtr CreateConnection(const QString& DataBaseName);

    // "FDConnectionDefs_<alias>.ini" in the current directory.
    static QString ConnectionFileName(const QString& alias);
    // Creates the file with its defaults when (and only when) it does not exist. An alias that could
    // leave the folder or break the file's layout (separators, brackets, control characters) is refused.
    static void EnsureConnectionFile(const QString& alias);
    // Reads the alias's section as Windows tools would: UTF-16 with its byte-order mark, UTF-8, or
    // Windows-1252 when the bytes are no UTF-8. Only a regular file is read.
    static ConnectionDefinition ReadConnectionFile(const QString& alias);
    // The program's parent folder + "BANCO DE DADOS/" + alias + ".FDB".
    static QString DefaultDatabasePath(const QString& alias);
    // Built-in account written into new files; each may be replaced by an environment variable.
    static QString DefaultUserName();
    static QString DefaultPassword();
};

} // namespace scpc
