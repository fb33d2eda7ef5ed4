#include "controller/NestedWait.h"

#include <atomic>

namespace scpc {

namespace {
std::atomic<quint64> g_interruptions{0};
} // namespace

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
    const int result = m_loop.exec(QEventLoop::ExcludeUserInputEvents);
    const bool woken = result != -1 && m_woken;
    if (!woken)
        ++g_interruptions;
    return woken;
}

} // namespace scpc
