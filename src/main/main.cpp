// The module's program block: one instance per user, the main window, the event loop.
#include "controller/FailureText.h"
#include "controller/NestedWait.h"
#include "controller/ScpcError.h"
#include "dao/DAO.DbThread.h"
#include "demo/EnvironmentHooks.h"
#include "views/View.Alert.h"
#include "views/View.Complemento.h"
#include "views/View.Consultas.h"
#include "views/View.uSerasa.h"
#include "workflow/Diagnostico.h"
#include "workflow/Dialogs.h"
#include "workflow/Launch.h"
#include "workflow/Startup.h"

#include "ScpcVersion.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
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

// The last line of defence: an exception that no handler of ours caught (in painting, a timer, the
// toolkit's own work) would end the module with the host's row unmarked. It is told to the operator
// once the event at hand is over, one alert at a time, and the window goes on; closing it marks the row.
class ModuleApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            Handle(std::current_exception());
            return false;
        }
    }

private:
    // A consultation waiting on the network ends with the failure and reports it itself; otherwise the
    // operator is told here. A failure in a worker thread of the toolkit (the network's, reading an
    // answer) is handled on the user-interface thread.
    void Handle(std::exception_ptr failure) noexcept {
        try {
            if (QThread::currentThread() != thread()) {
                QMetaObject::invokeMethod(
                    this, [this, failure] { Handle(failure); }, Qt::QueuedConnection);
                return;
            }
            if (!scpc::NestedWait::FailInnermost(failure))
                ReportLater(scpc::FailureText(failure));
        } catch (...) {
        }
    }

    void ReportLater(const QString& text) noexcept {
        if (m_reportPending)
            return;
        m_reportPending = true;
        try {
            QTimer::singleShot(0, this, [this, text] {
                scpc::ShowFailure(QApplication::activeWindow(), text);
                m_reportPending = false;
            });
        } catch (...) {
            m_reportPending = false;
        }
    }

    bool m_reportPending = false;
};

QString LockFilePath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return QDir(dir).filePath(scpc::kSingleInstanceName + QStringLiteral(".lock"));
}

int RunModule(int argc, char* argv[]) {
    // What the store's IT asks of an installed program: no window, no lock, no database.
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        scpc::ReleaseTerminationSignals();
        std::printf("ConsultaSCPC %s (commit %s)\n", SCPC_VERSION, SCPC_COMMIT);
        return 0;
    }
    // The health check runs without a window, so it works on a station without a display or over a
    // remote shell; it is no consultation and takes no single-instance lock.
    if (argc >= 2 && std::strcmp(argv[1], "--diagnostico") == 0) {
        scpc::ReleaseTerminationSignals();
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        return scpc::RunDiagnostico(app.arguments().mid(2), out);
    }

    ModuleApplication app(argc, argv);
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
    } catch (...) {
        // Any start-up failure, memory running out included, ends the start-up with its message.
        const QString message = scpc::FailureText();
        scpc::FinishFailedStart(form.Run(), std::current_exception());
        try {
            ShowStartupMessage(hooks, message);
        } catch (...) {
            qCritical().noquote() << "ConsultaSCPC:" << message;
        }
        return 1;
    }
    mainWindow = &form;
    try {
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
    } catch (...) {
        // The window exists and its closing marks the row: the operator reads what went wrong there.
        QTimer::singleShot(0, &form, [&form, text = scpc::FailureText()] {
            if (!form.isVisible())
                form.show();
            scpc::ShowFailure(&form, text);
        });
    }
    const int code = app.exec();
    mainWindow = nullptr;
    return code;
}

} // namespace

int main(int argc, char* argv[]) {
    const int code = RunModule(argc, argv);
    // A connection given up on while the server never answered may still have the database client's
    // call running on its thread: the client's exit handlers would wait for it (up to its three minutes)
    // and then take the process down under it. Everything of ours has ended and been written by now.
    if (scpc::DatabaseCallsLeftBehind()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
