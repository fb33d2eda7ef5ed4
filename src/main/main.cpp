// The module's program block: one instance per user, the main window, the event loop.
#include "controller/ScpcError.h"
#include "demo/EnvironmentHooks.h"
#include "views/View.Alert.h"
#include "views/View.Complemento.h"
#include "views/View.Consultas.h"
#include "views/View.uSerasa.h"
#include "workflow/Diagnostico.h"
#include "workflow/Launch.h"

#include "TerminationSignals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

#include <cstring>

namespace {

// Start-up refusals and errors end the process; the operator reads why in a plain modal box.
// Automated runs may ask for the message in a file instead.
void ShowStartupMessage(const scpc::EnvironmentHooks& hooks, const QString& message) {
    if (scpc::WriteStartupMessage(hooks, message))
        return;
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

} // namespace

int main(int argc, char* argv[]) {
    // The health check runs without a window, so it works on a station without a display or over a
    // remote shell; it is no consultation and takes no single-instance lock.
    if (argc >= 2 && std::strcmp(argv[1], "--diagnostico") == 0) {
        scpc::ReleaseTerminationSignals();
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        return scpc::RunDiagnostico(app.arguments().mid(2), out);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ConsultaSCPC"));
    QApplication::setApplicationDisplayName(scpc::kSingleInstanceName);
    const scpc::EnvironmentHooks hooks = scpc::ReadEnvironmentHooks();

    scpc::TfrmSerasa* mainWindow = nullptr;
    scpc::WatchTerminationSignals(&app, [&mainWindow] { return mainWindow; });

    // One instance per user. The lock dies with its process: a lock left by a killed process is
    // recognised as stale and taken over; a live one never ages out.
    QLockFile lock(LockFilePath());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        ShowStartupMessage(hooks, scpc::kSecondInstanceMessage);
        return 2;
    }

    scpc::InstallAlertWindow();
    scpc::InstallDialogWindows();
    scpc::InstallCatalogueWindow();
    scpc::TfrmSerasa form;
    try {
        form.FormCreate(app.arguments().mid(1));
    } catch (const scpc::ScpcError& error) {
        ShowStartupMessage(hooks, error.message());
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
    // The demo driver, or the start-up benchmark's quit once the window is ready for the operator.
    scpc::StartWindowHooks(hooks, &form);
    const int code = app.exec();
    mainWindow = nullptr;
    return code;
}
