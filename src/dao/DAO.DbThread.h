#pragma once

#include "controller/ScopedSeam.h"
#include "controller/ScpcError.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace scpc {

// How long the module waits for the database before it gives up and tells the operator: to connect
// (the attachment, including the server's first answer) and for one statement, commit or close.
struct DatabaseWaits {
    int ConnectSeconds = 10;
    int StatementSeconds = 30;
};

// SCPC_DB_CONNECT_SECONDS and SCPC_DB_STATEMENT_SECONDS when each is a whole number from 1 to 3600,
// else the defaults above; a ScopedDatabaseWaits in force replaces both.
DatabaseWaits CurrentDatabaseWaits();

// Puts other waits in force while it lives (the health check promises its own per connection).
class ScopedDatabaseWaits : ScopedSeam<std::optional<DatabaseWaits>> {
public:
    explicit ScopedDatabaseWaits(DatabaseWaits waits);
};

// The database did not answer within its wait; the connection it was on is closed.
class DatabaseTimeout : public ScpcError {
public:
    using ScpcError::ScpcError;
};

// The module is closing and a call that asked to be cancelled then was cancelled.
class DatabaseCallInterrupted : public ScpcError {
public:
    using ScpcError::ScpcError;
};

// What a wait does when the application begins to quit while it runs.
enum class OnQuit {
    KeepWaiting, // the call is part of closing (the processed mark): it goes on, within its bound
    Cancel,      // the call only serves a consultation that is being abandoned: it is cancelled
};

// The thread one connection's database calls run on. The Firebird client blocks in the network while
// the server is silent (for ever, on a link that drops packets), so no call runs on the window's thread:
// that thread waits in a nested event loop (the window keeps painting) for at most the call's bound.
// A call past its bound is stopped through the abort function given (which closes the client's side of
// the connection); if the client does not come back even then, the thread is left to end on its own and
// the call is given up. Tasks must therefore own everything they touch. The thread is the connection's
// alone while it lives; afterwards it may serve a later connection.
class DbThread {
public:
    DbThread();
    ~DbThread();
    DbThread(const DbThread&) = delete;
    DbThread& operator=(const DbThread&) = delete;

    // Runs task on this thread and waits for it at most seconds. On time-out calls abort (from the
    // waiting thread) and raises DatabaseTimeout with timeoutMessage; with OnQuit::Cancel a module
    // closing meanwhile calls cancel and raises DatabaseCallInterrupted. Raises what task raised.
    void Run(std::function<void()> task, int seconds, const std::function<void()>& abort, const QString& timeoutMessage,
             OnQuit onQuit = OnQuit::KeepWaiting, const std::function<void()>& cancel = {});

    // Queues a last task and lets the thread end after it, without waiting (the connection's cleanup).
    void Finish(std::function<void()> last);

    // True once a call was given up while the client still held this thread.
    bool Stuck() const { return m_stuck; }

private:
    struct Queue;
    void LeaveBehind();
    std::shared_ptr<Queue> m_queue;
    bool m_stuck = false;
    bool m_finished = false;
};

// True while a call given up on is still running on its thread. The process must then end without the
// database client's exit handlers, which would wait for that call and then run under it.
bool DatabaseCallsLeftBehind();

// The operator's notice while the window waits on the database longer than a moment: shown with the
// text when the wait passes kDatabaseNoticeMs, hidden (empty text) when it ends. The window installs it.
constexpr int kDatabaseNoticeMs = 2000;
using DatabaseWaitNotice = std::function<void(const QString& text)>;
void SetDatabaseWaitNotice(DatabaseWaitNotice notice);

} // namespace scpc
