#pragma once

#include "controller/ScpcError.h"
#include "dao/DAO.Connection.h"

#include <memory>

namespace scpc {

// Why a row lock was not had.
enum class RowLockFailure {
    TimedOut,    // another transaction held the rows for the whole wait (Firebird says "update conflicts
                 // with concurrent update" for a record lock's time-out, or "lock time-out on wait
                 // transaction" for other locks)
    Conflict,    // the rows were changed by a transaction that committed early in the wait: try again
    Interrupted, // the application began to quit during the wait; the wait was cancelled
    Failed,      // anything else the database reported
};

class RowLockError : public ScpcError {
public:
    RowLockError(RowLockFailure failure, const QString& message) : ScpcError(message), m_failure(failure) {}
    RowLockFailure failure() const noexcept { return m_failure; }

private:
    RowLockFailure m_failure;
};

// Rows locked in a transaction of our own on a connection's attachment, apart from the transactions the
// connection's Select and Execute run in. The lock lasts until this object dies, which rolls the
// transaction back: it changed nothing, and a rollback leaves no new version of the rows behind, so the
// next station waiting on them goes on without an update conflict. It must die before its connection.
class RowLock {
public:
    ~RowLock();
    RowLock(const RowLock&) = delete;
    RowLock& operator=(const RowLock&) = delete;

    // How many rows the statement locked.
    int Rows() const { return m_rows; }

private:
    friend std::unique_ptr<RowLock> LockRows(DbConnection&, const SqlStatement&, int);
    RowLock() = default;
    void End();

    DbConnection* m_connection = nullptr;
    unsigned int m_transaction = 0;
    int m_rows = 0;
};

// Runs statement (a "select … with lock", named parameters as every statement here) in a new read
// committed transaction on connection's attachment that waits at most waitSeconds (1 to 32767) for a
// row another transaction holds. The calling thread waits in a nested event loop meanwhile, so a window
// keeps painting; when the application begins to quit the wait is cancelled at once. Raises
// RowLockError when the lock was not had, and DatabaseTimeout when the server stopped answering for
// the connection's statement wait beyond the lock's.
std::unique_ptr<RowLock> LockRows(DbConnection& connection, const SqlStatement& statement, int waitSeconds);

} // namespace scpc
