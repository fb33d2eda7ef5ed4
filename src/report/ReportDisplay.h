#pragma once

#include "controller/ScopedSeam.h"

#include <QString>
#include <functional>

namespace scpc {

// How a finished page reaches the browser: a function that opens the file by its path.
using ReportDisplay = std::function<void(const QString& path)>;

// The main window installs its browser while it lives; tests install a recorder. Without one,
// showing only pauses.
class ScopedReportDisplay : ScopedSeam<ReportDisplay> {
public:
    explicit ScopedReportDisplay(ReportDisplay display);
};

// Hands the closed page to the browser, then waits ReportPauseMs() with the event loop running, so
// the window paints while the browser loads the file.
void ShowReportPage(const QString& path);

int ReportPauseMs();

// Sets the pause after a page (tests use 0) while it lives.
class ScopedReportPause : ScopedSeam<int> {
public:
    explicit ScopedReportPause(int milliseconds);
};

} // namespace scpc
