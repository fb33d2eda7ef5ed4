// The module's program block: one instance per user, the main window, the event loop.
#include "Launch.h"
#include "ScpcError.h"
#include "View.uSerasa.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

// Start-up refusals and errors end the process; the operator reads why in a plain modal box.
// Automated runs (tests, the host simulator) may ask for the message in a file instead.
void ShowStartupMessage(const QString& message)
{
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

QString LockFilePath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return QDir(dir).filePath(scpc::kSingleInstanceName + QStringLiteral(".lock"));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ConsultaSCPC"));
    QApplication::setApplicationDisplayName(scpc::kSingleInstanceName);

    // One instance per user. The lock dies with its process: a lock left by a killed process is
    // recognised as stale and taken over; a live one never ages out.
    QLockFile lock(LockFilePath());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        ShowStartupMessage(scpc::kSecondInstanceMessage);
        return 2;
    }

    scpc::TfrmSerasa form;
    try {
        form.FormCreate(app.arguments().mid(1));
    } catch (const scpc::ScpcError& error) {
        ShowStartupMessage(error.message());
        return 1;
    }
    form.showMaximized();
    return app.exec();
}
