#include "workflow/ReportDisplay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace scpc {

namespace {

constexpr int DefaultPauseMs = 2000;

int& PauseMs() {
    static int pause = DefaultPauseMs;
    return pause;
}

} // namespace

ScopedReportPause::ScopedReportPause(int milliseconds) : ScopedSeam(PauseMs(), milliseconds) {}

void ShowReportPage(ConsultationView& view, const QString& path) {
    view.ShowReport(path);
    if (PauseMs() <= 0 || !QCoreApplication::instance())
        return;
    // The window keeps painting but takes no clicks or keys: nothing may move the chosen type or
    // close the window while the consultation's values are still being settled.
    QEventLoop loop;
    QTimer::singleShot(PauseMs(), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

int ReportPauseMs() {
    return PauseMs();
}

} // namespace scpc
