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
#include <iterator>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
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

#ifdef Q_OS_UNIX
// A hang-up (the terminal that started us going away), SIGTERM (the user's session ending, `kill`,
// `timeout`) and SIGINT close the module the normal way, so the host's row is still marked processed and
// the single-instance lock is released. The handler only writes a byte to a socket pair; the event loop
// reads it. It is installed before anything else runs, so a signal that comes while the application is
// still being built waits in the socket until there is something to close.
int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
    errno = saved;
}

constexpr int kTerminationSignals[] = {SIGHUP, SIGTERM, SIGINT};
// A signal the parent set to be ignored (nohup, a background job's SIGINT) stays ignored: that was asked for.
bool g_ignoredAtStart[std::size(kTerminationSignals)] = {};

void InstallTerminationHandlers() {
    static bool first = true;
    if (first) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
            return;
        // A burst of signals must never block the handler; one byte is enough to act on.
        ::fcntl(g_signalPipe[0], F_SETFL, ::fcntl(g_signalPipe[0], F_GETFL) | O_NONBLOCK);
        ::fcntl(g_signalPipe[1], F_SETFL, ::fcntl(g_signalPipe[1], F_GETFL) | O_NONBLOCK);
        for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i) {
            struct sigaction previous = {};
            ::sigaction(kTerminationSignals[i], nullptr, &previous);
            g_ignoredAtStart[i] = previous.sa_handler == SIG_IGN;
        }
    }
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigset_t ours;
    sigemptyset(&ours);
    for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i) {
        ::sigaction(kTerminationSignals[i], g_ignoredAtStart[i] ? &ignore : &action, nullptr);
        sigaddset(&ours, kTerminationSignals[i]);
    }
    // A mask inherited from the parent would hold them back for ever; one already pending arrives now,
    // and finds the handler in place.
    if (first)
        ::pthread_sigmask(SIG_UNBLOCK, &ours, nullptr);
    first = false;
}

// The embedded Firebird engine puts its own SIGTERM and SIGINT handler in place when the first database
// is attached: it would shut the engine down and leave the window open on a dead database. Ours goes
// back on top once that has happened.
void ReinstallTerminationHandlersAfterAttach() {
    InstallTerminationHandlers();
}

// Closes whatever is open: modal boxes first (a start-up message, an alert), then the main window, whose
// close marks the host's row processed. Before the window exists there is nothing more to do: start-up
// ends when its message box closes.
void WatchTerminationSignals(QObject* context, const std::function<QWidget*()>& mainWindow) {
    if (g_signalPipe[1] < 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [mainWindow] {
        char bytes[64];
        while (::read(g_signalPipe[1], bytes, sizeof bytes) > 0) {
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
        if (QWidget* window = mainWindow())
            window->close();
    });
}
#else
void InstallTerminationHandlers() {}
void ReinstallTerminationHandlersAfterAttach() {}
void WatchTerminationSignals(QObject*, const std::function<QWidget*()>&) {}
#endif

} // namespace

int main(int argc, char* argv[]) {
    // First of all, before the application exists: a hang-up in the first milliseconds must not kill
    // the module with the host's row unprocessed.
    InstallTerminationHandlers();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ConsultaSCPC"));
    QApplication::setApplicationDisplayName(scpc::kSingleInstanceName);

    scpc::TfrmSerasa* mainWindow = nullptr;
    WatchTerminationSignals(&app, [&mainWindow]() -> QWidget* { return mainWindow; });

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
        ReinstallTerminationHandlersAfterAttach();
        ShowStartupMessage(error.message());
        return 1;
    }
    ReinstallTerminationHandlersAfterAttach();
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
