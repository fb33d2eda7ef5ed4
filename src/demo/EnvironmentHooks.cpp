/*
 * Collects the switches from the process environment into a plain struct, then acts on them at two
 * moments. Before the window is ready, a message can go to a file; once it is ready, the demo
 * driver starts and a quit may be queued.
 */
#include "demo/EnvironmentHooks.h"

#include "demo/DemoDriver.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace scpc {

EnvironmentHooks ReadEnvironmentHooks() {
    EnvironmentHooks hooks;
    hooks.StartupMessageFile = qEnvironmentVariable("SCPC_STARTUP_MESSAGE_FILE");
    hooks.DemoDecision = qEnvironmentVariable("SCPC_DEMO_DECISION");
    // Only presence counts here, so a value of "0" switches it on too.
    hooks.QuitWhenReady = qEnvironmentVariableIsSet("SCPC_QUIT_WHEN_READY");
    return hooks;
}

bool WriteStartupMessage(const EnvironmentHooks& hooks, const QString& message) {
    if (hooks.StartupMessageFile.isEmpty())
        return false;
    QFile file(hooks.StartupMessageFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    file.write(message.toUtf8() + '\n');
    return true;
}

void StartWindowHooks(const EnvironmentHooks& hooks, QWidget* mainWindow) {
    // The run command's unattended demo: a consultation and a decision played through the window.
    StartDemoDriver(mainWindow, hooks.DemoDecision);
    // The quit waits for the event loop, since quit() has no effect before exec() runs.
    if (hooks.QuitWhenReady)
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

} // namespace scpc
