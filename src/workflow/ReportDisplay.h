#pragma once

#include "controller/ScopedSeam.h"
#include "workflow/ConsultationView.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace scpc {

// Shows the page this module wrote in the window's browser through the view, then waits ReportPauseMs()
// with the event loop running, so the window paints while the browser lays it out. The browser gets
// `html`, the bytes that were written, as the page at `path`: the file itself is shared by every station
// started from the program's folder and may hold another station's customer by now.
void ShowReportPage(ConsultationView& view, const QString& path, const QByteArray& html);

int ReportPauseMs();

// Sets the pause after a page (tests use 0) while it lives.
class ScopedReportPause : ScopedSeam<int> {
public:
    explicit ScopedReportPause(int milliseconds);
};

// For tests: runs between a page's writing and its showing, with the page's path, while it lives; where
// another station started from the same folder replaces the page file.
using BeforeReportShownFunction = std::function<void(const QString& path)>;
class ScopedBeforeReportShown : ScopedSeam<BeforeReportShownFunction> {
public:
    explicit ScopedBeforeReportShown(BeforeReportShownFunction hook);
};

} // namespace scpc
