#pragma once

#include <QString>

class QWidget;

namespace scpc {

// Every switch an automated run sets for the program through its environment, in one place: the run
// command's unattended demo, the start-up benchmark and the process tests. The shipped program reads
// them too; none is set at a store, and unset they change nothing. (The account written into a new
// connection file, SCPC_DEFAULT_DB_USER / SCPC_DEFAULT_DB_PASSWORD, is a setting of the data access,
// not a hook: see TConnection.) The README's "Environment variables" lists these with the scripts' own.
struct EnvironmentHooks {
    // SCPC_STARTUP_MESSAGE_FILE: start-up refusals and errors are appended to this file, one line each,
    // instead of being shown in a message box, so a test reads them without a person to click "OK".
    QString StartupMessageFile;
    // SCPC_DEMO_DECISION: "L" or "B" has the demo driver play the operator through a whole
    // consultation and record that decision; any other text does nothing.
    QString DemoDecision;
    // SCPC_QUIT_WHEN_READY: set to anything, the program ends as soon as its main window is ready (the
    // start-up benchmark times the process up to that point).
    bool QuitWhenReady = false;
};

EnvironmentHooks ReadEnvironmentHooks();

// Writes a start-up message to the hooks' message file; false when no file was asked for or it cannot
// be written, and the operator must be shown the message instead.
bool WriteStartupMessage(const EnvironmentHooks& hooks, const QString& message);

// The hooks that act on the ready main window: the demo driver and the quit for the benchmark.
void StartWindowHooks(const EnvironmentHooks& hooks, QWidget* mainWindow);

} // namespace scpc
