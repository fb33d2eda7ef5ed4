#include "report/ReportDisplay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace scpc {

namespace {

constexpr int DefaultPauseMs = 2000;

ReportDisplay& Display() {
    static ReportDisplay display;
    return display;
}

int& PauseMs() {
    static int pause = DefaultPauseMs;
    return pause;
}

} // namespace

ScopedReportDisplay::ScopedReportDisplay(ReportDisplay display) : ScopedSeam(Display(), std::move(display)) {}

ScopedReportPause::ScopedReportPause(int milliseconds) : ScopedSeam(PauseMs(), milliseconds) {}

void ShowReportPage(const QString& path) {
    // A copy: the display may be replaced while the page loads.
    if (const ReportDisplay display = Display())
        display(path);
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
