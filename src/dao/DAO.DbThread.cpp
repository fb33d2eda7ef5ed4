#include "dao/DAO.DbThread.h"

#include "controller/NestedWait.h"
#include "controller/Platform.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace scpc {

namespace {

// Once aborted, the client's side of the connection is closed and its call comes back at once; this
// is only how long it gets to do so before the thread is left behind.
constexpr int kAbortGraceMs = 3000;
constexpr int kMaxWaitSeconds = 3600;

std::optional<DatabaseWaits>& scopedWaits() {
    static std::optional<DatabaseWaits> waits;
    return waits;
}

int secondsFrom(const char* name, int fallback) {
    return int(NumberSetting(name, 1, kMaxWaitSeconds, fallback));
}

std::atomic<int> g_leftBehind{0};

DatabaseWaitNotice& waitNotice() {
    static DatabaseWaitNotice notice;
    return notice;
}

// One call: what the worker and the waiting thread share. The waiter's wake-up context is reached
// under the mutex only, so a worker that finishes after the waiter gave up posts nothing to it.
struct Call {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::exception_ptr error;
    QObject* waiter = nullptr;
    std::function<void()> wake;

    void Finish(std::exception_ptr failure) {
        std::lock_guard lock(mutex);
        error = std::move(failure);
        finished = true;
        done.notify_all();
        if (waiter)
            QMetaObject::invokeMethod(waiter, wake, Qt::QueuedConnection);
    }
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex);
        return done.wait_until(lock, deadline, [this] { return finished; });
    }
    bool Finished() {
        std::lock_guard lock(mutex);
        return finished;
    }
    // False when the call has already finished: there is nothing to wait for, and no wake-up will come.
    bool Attach(QObject* context, std::function<void()> wakeUp) {
        std::lock_guard lock(mutex);
        if (finished)
            return false;
        waiter = context;
        wake = std::move(wakeUp);
        return true;
    }
    void Detach() {
        std::lock_guard lock(mutex);
        waiter = nullptr;
    }
};

bool onApplicationThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

DatabaseWaits CurrentDatabaseWaits() {
    if (scopedWaits())
        return *scopedWaits();
    const DatabaseWaits defaults;
    return {secondsFrom("SCPC_DB_CONNECT_SECONDS", defaults.ConnectSeconds),
            secondsFrom("SCPC_DB_STATEMENT_SECONDS", defaults.StatementSeconds)};
}

ScopedDatabaseWaits::ScopedDatabaseWaits(DatabaseWaits waits) : ScopedSeam(scopedWaits(), waits) {}

bool DatabaseCallsLeftBehind() {
    return g_leftBehind.load() > 0;
}

void SetDatabaseWaitNotice(DatabaseWaitNotice notice) {
    waitNotice() = std::move(notice);
}

struct DbThread::Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> tasks;
    bool stop = false;
    std::atomic<bool> leftBehind{false};

    void LeaveBehind() {
        if (!leftBehind.exchange(true))
            ++g_leftBehind;
    }

    void Post(std::function<void()> task) {
        std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
        ready.notify_all();
    }
    void Serve() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex);
                ready.wait(lock, [this] { return stop || !tasks.empty(); });
                if (tasks.empty()) {
                    if (leftBehind)
                        --g_leftBehind;
                    return;
                }
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
    }
};

namespace {

// Threads that served a connection and are free for the next one. Starting a thread and ending it
// costs the database client and the toolkit milliseconds each time (their per-thread set-up and
// clean-up), more than a whole statement on a local database; a connection per operation would pay it
// every time. Kept idle threads wait on their queue and end with the process.
class IdleThreads {
public:
    static IdleThreads& Instance() {
        // Never destroyed: a static's destructor would have to end threads that the process's exit
        // ends anyway.
        static IdleThreads* threads = new IdleThreads;
        return *threads;
    }
    template <typename Queue> std::shared_ptr<Queue> Take() {
        std::lock_guard lock(m_mutex);
        if (m_idle.empty())
            return nullptr;
        auto queue = std::static_pointer_cast<Queue>(m_idle.back());
        m_idle.pop_back();
        return queue;
    }
    // False when enough are kept already: the caller lets this one end.
    bool Keep(std::shared_ptr<void> queue) {
        std::lock_guard lock(m_mutex);
        if (m_idle.size() >= kKept)
            return false;
        m_idle.push_back(std::move(queue));
        return true;
    }

private:
    static constexpr size_t kKept = 4;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<void>> m_idle;
};

} // namespace

DbThread::DbThread() : m_queue(IdleThreads::Instance().Take<Queue>()) {
    if (m_queue)
        return;
    m_queue = std::make_shared<Queue>();
    // The thread owns the queue with us, so one left behind still has it when its call comes back.
    std::thread([queue = m_queue] { queue->Serve(); }).detach();
}

DbThread::~DbThread() {
    // A thread still inside the client's call is left to end on its own, after what is queued for it.
    if (m_stuck) {
        if (!m_finished)
            Finish({});
        return;
    }
    // Otherwise every call has ended and it serves the next connection, unless a cleanup is still queued
    // on it (a connection that broke) or enough threads wait already: then it ends after what it has.
    if (m_finished || !IdleThreads::Instance().Keep(m_queue))
        Finish({});
}

void DbThread::LeaveBehind() {
    m_stuck = true;
    m_queue->LeaveBehind();
}

void DbThread::Finish(std::function<void()> last) {
    m_finished = true;
    std::lock_guard lock(m_queue->mutex);
    if (last)
        m_queue->tasks.push_back(std::move(last));
    m_queue->stop = true;
    m_queue->ready.notify_all();
}

void DbThread::Run(std::function<void()> task, int seconds, const std::function<void()>& abort,
                   const QString& timeoutMessage, OnQuit onQuit, const std::function<void()>& cancel) {
    if (m_stuck || m_finished)
        throw DatabaseTimeout(timeoutMessage);
    auto call = std::make_shared<Call>();
    m_queue->Post([call, task = std::move(task)] {
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        call->Finish(failure);
    });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::exception_ptr escaped; // what the application's last handler handed the wait meanwhile
    bool quitting = false;
    if (onApplicationThread()) {
        NestedWait wait;
        QObject context;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &context, [&wait] { wait.Wake(); });
        bound.start(std::chrono::seconds(seconds));
        // A wait longer than a moment is said on the window, so a pause is never silent.
        bool noticeShown = false;
        QTimer notice;
        notice.setSingleShot(true);
        QObject::connect(&notice, &QTimer::timeout, &context, [&noticeShown, seconds] {
            if (waitNotice()) {
                noticeShown = true;
                waitNotice()(QStringLiteral("Aguardando o banco de dados do sistema (até %1 segundos)…").arg(seconds));
            }
        });
        notice.start(kDatabaseNoticeMs);
        if (call->Attach(&context, [&wait] { wait.Wake(); })) {
            try {
                quitting = !wait.Run();
            } catch (...) {
                escaped = std::current_exception();
            }
            call->Detach();
        }
        if (noticeShown && waitNotice())
            waitNotice()(QString());
    }

    if (quitting && onQuit == OnQuit::Cancel && !call->Finished()) {
        if (cancel)
            cancel();
        if (!call->WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(kAbortGraceMs)))
            LeaveBehind();
        throw DatabaseCallInterrupted(QStringLiteral("A espera pelo banco de dados foi interrompida: o módulo está "
                                                     "sendo encerrado."));
    }
    // Off the window's thread, while the application quits, or after an escaped failure: a plain wait
    // within the same bound.
    if (!call->WaitUntil(deadline)) {
        if (abort)
            abort();
        if (!abort || !call->WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(kAbortGraceMs)))
            LeaveBehind();
        if (escaped)
            std::rethrow_exception(escaped);
        throw DatabaseTimeout(timeoutMessage);
    }
    if (escaped)
        std::rethrow_exception(escaped);
    std::lock_guard lock(call->mutex);
    if (call->error)
        std::rethrow_exception(call->error);
}

} // namespace scpc
