// The module's program block: one instance per user, the main window, the event loop.
#include "controller/ScpcError.h"
#include "views/DemoDriver.h"
#include "views/View.Alert.h"
#include "views/View.Complemento.h"
#include "views/View.Consultas.h"
#include "views/View.uSerasa.h"
#include "workflow/Launch.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <functional>
#ifdef Q_OS_LINUX
#include <csignal>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>
#endif

namespace {

// Start-up refusals and errors end the process; the operator reads why in a plain modal box.
// Automated runs (tests, the host simulator) may ask for the message in a file instead.
void ShowStartupMessage(const QString& message) {
    const QString sink = qEnvironmentVariable("SCPC_STARTUP_MESSAGE_FILE");
    if (!sink.isEmpty()) {
        QFile file(sink);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            file.write(message.toUtf8() + '\n');
            return;
        }
    }
    QMessageBox box(QMessageBox::Warning, scpc::kSingleInstanceName, message, QMessageBox::Ok);
    box.exec();
}

QString LockFilePath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return QDir(dir).filePath(scpc::kSingleInstanceName + QStringLiteral(".lock"));
}

#ifdef Q_OS_LINUX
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

// Closes whatever is open: modal boxes first (a start-up message, an alert), then the main window, whose
// close marks the host's row processed. Before the window exists there is nothing more to do: start-up
// ends when its message box closes.
void WatchTerminationSignals(QObject* context, const std::function<scpc::TfrmSerasa*()>& mainWindow) {
    g_signalFd = ::signalfd(-1, &g_heldSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (g_signalFd < 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalFd, QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [mainWindow] {
        struct signalfd_siginfo info;
        while (::read(g_signalFd, &info, sizeof info) == sizeof info) {
        }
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
        if (scpc::TfrmSerasa* window = mainWindow())
            window->Terminate();
    });
}
#else
void WatchTerminationSignals(QObject*, const std::function<scpc::TfrmSerasa*()>&) {}
#endif

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ConsultaSCPC"));
    QApplication::setApplicationDisplayName(scpc::kSingleInstanceName);

    scpc::TfrmSerasa* mainWindow = nullptr;
    WatchTerminationSignals(&app, [&mainWindow] { return mainWindow; });

    // One instance per user. The lock dies with its process: a lock left by a killed process is
    // recognised as stale and taken over; a live one never ages out.
    QLockFile lock(LockFilePath());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        ShowStartupMessage(scpc::kSecondInstanceMessage);
        return 2;
    }

    scpc::InstallAlertWindow();
    scpc::InstallDialogWindows();
    scpc::InstallCatalogueWindow();
    scpc::TfrmSerasa form;
    try {
        form.FormCreate(app.arguments().mid(1));
    } catch (const scpc::ScpcError& error) {
        ShowStartupMessage(error.message());
        return 1;
    }
    mainWindow = &form;
    // Maximised; a restore brings back the designed size in the middle of the screen.
    if (const QScreen* screen = form.screen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    form.showMaximized();
    // Without a window manager (a bare X server, some thin clients) nobody carries out the maximise
    // request, so the window would stay at its designed size in a corner of a black screen.
    QTimer::singleShot(200, &form, [&form] {
        const QScreen* screen = form.screen();
        if (screen && form.isMaximized() && form.geometry() != screen->availableGeometry())
            form.setGeometry(screen->availableGeometry());
    });
    // The run command's unattended demo: a consultation and a decision played through the window.
    scpc::StartDemoDriver(&form, qEnvironmentVariable("SCPC_DEMO_DECISION"));
    // The start-up benchmark times process start to a window ready for the operator, then leaves.
    if (qEnvironmentVariableIsSet("SCPC_QUIT_WHEN_READY"))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int code = app.exec();
    mainWindow = nullptr;
    return code;
}
