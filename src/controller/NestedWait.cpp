#include "controller/NestedWait.h"

#include <atomic>

namespace scpc {

namespace {
std::atomic<quint64> g_interruptions{0};
// The waits running on the user-interface thread, innermost first (each knows the one it runs inside).
thread_local NestedWait* g_innermost = nullptr;
} // namespace

bool NestedWait::FailInnermost(std::exception_ptr failure) {
    NestedWait* wait = g_innermost;
    if (!wait || !failure)
        return false;
    if (!wait->m_failure)
        wait->m_failure = std::move(failure);
    wait->Wake();
    return true;
}

quint64 NestedWait::Interruptions() {
    return g_interruptions.load();
}

void NestedWait::Wake() {
    m_woken = true;
    m_loop.quit();
}

bool NestedWait::Run() {
    // A wake-up that came while the wait was being set up would be lost by exec(), which starts afresh.
    if (m_woken)
        return true;
    // exec() gives -1 without running once the application quits; a loop that was running then ends
    // with the application's exit code, which tells nothing, hence the wake-up flag.
    m_outer = g_innermost;
    g_innermost = this;
    struct Leave {
        NestedWait* wait;
        ~Leave() { g_innermost = wait->m_outer; }
    } leave{this};
    const int result = m_loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (m_failure)
        std::rethrow_exception(m_failure);
    const bool woken = result != -1 && m_woken;
    if (!woken)
        ++g_interruptions;
    return woken;
}

} // namespace scpc
