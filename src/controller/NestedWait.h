#pragma once

#include <QEventLoop>
#include <QObject>

#include <exception>

namespace scpc {

// One wait of the user-interface thread in a nested event loop that keeps the window painting but
// takes no input. The caller wires whatever ends the wait (a socket's signal, its own timer) to Wake.
//
// Once the application has begun to quit (the main window closed, a termination signal), Qt ends the
// loop under way and makes every later loop return at once; a caller that simply waited again would
// spin until its own time limit. Run tells it so, and the caller gives up instead.
class NestedWait {
public:
    NestedWait() = default;
    NestedWait(const NestedWait&) = delete;
    NestedWait& operator=(const NestedWait&) = delete;

    // Ends the wait when sender emits signal.
    template <typename Sender, typename Signal>
    void WakeOn(const Sender* sender, Signal signal) {
        QObject::connect(sender, signal, &m_loop, [this] { Wake(); });
    }
    void Wake();

    // Runs the loop until Wake. False when the application is quitting: the loop ended without a
    // wake-up, or did not run at all. Raises what FailInnermost handed it.
    [[nodiscard]] bool Run();

    // An exception that escaped the work the loop was serving (the toolkit's own handling of an answer
    // running out of memory, say) and was caught by the application's last handler: the innermost wait
    // under way ends and raises it in its caller, whose own handler then reports it and cleans up.
    // False when no wait is under way.
    static bool FailInnermost(std::exception_ptr failure);

    // How many waits of this process have ended because the application was quitting. A caller that
    // compares it before and after a step knows whether the step failed because the module is closing
    // rather than because of what it waited on.
    static quint64 Interruptions();

private:
    QEventLoop m_loop;
    bool m_woken = false;
    std::exception_ptr m_failure;
    NestedWait* m_outer = nullptr;
};

} // namespace scpc
