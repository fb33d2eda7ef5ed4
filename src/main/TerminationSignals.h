#pragma once

#include <functional>

class QObject;

namespace scpc {

class TfrmSerasa;

// A hang-up, SIGTERM and SIGINT close the module the normal way, at any moment of the run: modal
// boxes first, then the main window (mainWindow() gives it once it exists, nullptr before). The
// signals are held back from the program's first instruction (see TerminationSignals.cpp); this reads
// them from the event loop of context's thread. Does nothing where there are no such signals.
void WatchTerminationSignals(QObject* context, const std::function<TfrmSerasa*()>& mainWindow);

// Lets the signals act the default way again, for a run that has no window to close (the health
// check): Ctrl+C simply ends it.
void ReleaseTerminationSignals();

} // namespace scpc
