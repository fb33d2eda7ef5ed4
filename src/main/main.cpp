// The module's program block: one instance per user, the main window, the event loop.
#include "workflow/Launch.h"
#include "controller/ScpcError.h"
#include "views/View.Alert.h"
#include "views/View.uSerasa.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#ifdef Q_OS_UNIX
#include <csignal>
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
// A hang-up (the session that started us ending, or the host asking us to finish) closes the window
// the normal way, so the host's row is still marked processed. SIGTERM is left alone on purpose: the
// embedded Firebird engine takes it to shut itself down. The signal only writes to a socket pair, so
// a hang-up that comes before the window exists waits there until the window can act on it.
int g_hangUpPipe[2] = {-1, -1};

void OnHangUp(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_hangUpPipe[0], &byte, 1);
}

void CatchHangUp() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_hangUpPipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = OnHangUp;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGHUP, &action, nullptr);
}

void CloseOnHangUp(QWidget* window) {
    if (g_hangUpPipe[1] < 0)
        return;
    auto* notifier = new QSocketNotifier(g_hangUpPipe[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char byte;
        [[maybe_unused]] const auto read = ::read(g_hangUpPipe[1], &byte, 1);
        window->close();
    });
}
#else
void CatchHangUp() {}
void CloseOnHangUp(QWidget*) {}
#endif

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ConsultaSCPC"));
    QApplication::setApplicationDisplayName(scpc::kSingleInstanceName);

    CatchHangUp();

    // One instance per user. The lock dies with its process: a lock left by a killed process is
    // recognised as stale and taken over; a live one never ages out.
    QLockFile lock(LockFilePath());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        ShowStartupMessage(scpc::kSecondInstanceMessage);
        return 2;
    }

    scpc::InstallAlertWindow();
    scpc::TfrmSerasa form;
    CloseOnHangUp(&form);
    try {
        form.FormCreate(app.arguments().mid(1));
    } catch (const scpc::ScpcError& error) {
        ShowStartupMessage(error.message());
        return 1;
    }
    // Maximised; a restore brings back the designed size in the middle of the screen.
    if (const QScreen* screen = form.screen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    form.showMaximized();
    // The start-up benchmark times process start to a window ready for the operator, then leaves.
    if (qEnvironmentVariableIsSet("SCPC_QUIT_WHEN_READY"))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
