#pragma once

#include <QString>
#include <functional>

namespace scpc {

// How a finished page reaches the browser: the main window installs a function that opens the file
// by its path. Without one, showing only pauses.
void SetReportDisplay(std::function<void(const QString& path)> display);

// Hands the closed page to the browser, then waits ReportPauseMs() with the event loop running, so
// the window paints while the browser loads the file.
void ShowReportPage(const QString& path);

int ReportPauseMs();
void SetReportPauseMsForTesting(int milliseconds);

} // namespace scpc
