#pragma once

#include "controller/ScopedSeam.h"
#include "workflow/ConsultationView.h"

#include <QString>

namespace scpc {

// Opens the finished page in the window's browser through the view, then waits ReportPauseMs() with
// the event loop running, so the window paints while the browser loads the file.
void ShowReportPage(ConsultationView& view, const QString& path);

int ReportPauseMs();

// Sets the pause after a page (tests use 0) while it lives.
class ScopedReportPause : ScopedSeam<int> {
public:
    explicit ScopedReportPause(int milliseconds);
};

} // namespace scpc
