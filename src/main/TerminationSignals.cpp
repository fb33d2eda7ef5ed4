#include "TerminationSignals.h"

#include "controller/FailureText.h"
#include "views/View.uSerasa.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#ifdef Q_OS_LINUX
#include <csignal>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>
#endif

// This unit is compiled into the program itself, never into a library: the linker keeps a library's
// object only when something calls into it, and nothing calls the .preinit_array entry below.

namespace scpc {

#ifdef Q_OS_LINUX
namespace {

// A hang-up (the terminal that started us going away), SIGTERM (the user's session ending, `kill`,
// `timeout`) and SIGINT close the module the normal way, so the host's row is still marked processed and
// the single-instance lock is released.
//
// They are held back (blocked) from the program's first instruction to its last, in every thread, and
// read from a signalfd by the event loop. A handler would not do: the embedded Firebird engine puts its
// own SIGTERM and SIGINT handlers in place whenever it attaches a database and would shut itself down
// under the open window; with the signals blocked everywhere its handlers never run. A signal that
// comes before the window exists waits in the kernel until there is something to close.
constexpr int kTerminationSignals[] = {SIGHUP, SIGTERM, SIGINT};
sigset_t g_heldSignals;
int g_signalFd = -1;

// Runs before any library's initialiser and before main(): the earliest point a program of ours gets.
void HoldTerminationSignals(int, char**, char**) {
    sigemptyset(&g_heldSignals);
    for (const int signal : kTerminationSignals) {
        struct sigaction current = {};
        ::sigaction(signal, nullptr, &current);
        // A signal the parent set to be ignored (nohup, a background job's SIGINT) stays ignored: that
        // was asked for.
        if (current.sa_handler != SIG_IGN)
            sigaddset(&g_heldSignals, signal);
    }
    ::pthread_sigmask(SIG_BLOCK, &g_heldSignals, nullptr);
    // The process holds the bureau's passwords: no core file may carry them away.
    const struct rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

__attribute__((section(".preinit_array"), used)) void (*const g_holdTerminationSignals)(int, char**, char**) =
    HoldTerminationSignals;

} // namespace

// Closes whatever is open: modal boxes first (a start-up message, an alert), then the main window, whose
// close marks the host's row processed. Before the window exists there is nothing more to do: start-up
// ends when its message box closes.
void WatchTerminationSignals(QObject* context, const std::function<TfrmSerasa*()>& mainWindow) {
    g_signalFd = ::signalfd(-1, &g_heldSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (g_signalFd < 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalFd, QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [mainWindow, notifier] {
        // Start-up waits on the database in nested event loops, before the window exists: a signal that
        // comes then stays in the kernel, as it would without those loops, until there is something to
        // close. Looked at again shortly, not at once: the notifier would fire on every turn of the loop.
        if (!mainWindow() && !QApplication::activeModalWidget()) {
            notifier->setEnabled(false);
            QTimer::singleShot(50, notifier, [notifier] { notifier->setEnabled(true); });
            return;
        }
        struct signalfd_siginfo info;
        while (::read(g_signalFd, &info, sizeof info) == sizeof info) {
        }
        // The module is ending: a failure on the way is written to the error output (no alert would be
        // read), and the window is still closed, which marks the row.
        try {
            // Each modal widget hides as it is closed; the bound keeps one that refuses from looping here.
            for (int i = 0; i < 16; ++i) {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal)
                    break;
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        } catch (...) {
            qCritical().noquote() << "ConsultaSCPC:" << FailureText();
        }
        try {
            if (TfrmSerasa* window = mainWindow())
                window->Terminate();
        } catch (...) {
            qCritical().noquote() << "ConsultaSCPC:" << FailureText();
            QCoreApplication::exit(1);
        }
    });
}

void ReleaseTerminationSignals() {
    ::pthread_sigmask(SIG_UNBLOCK, &g_heldSignals, nullptr);
}
#else
void WatchTerminationSignals(QObject*, const std::function<TfrmSerasa*()>&) {}
void ReleaseTerminationSignals() {}
#endif

} // namespace scpc
