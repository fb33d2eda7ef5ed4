#include "report/ReportDisplay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace scpc {

namespace {

constexpr int DefaultPauseMs = 2000;

std::function<void(const QString&)>& Display() {
    static std::function<void(const QString&)> display;
    return display;
}

int& PauseMs() {
    static int pause = DefaultPauseMs;
    return pause;
}

} // namespace

void SetReportDisplay(std::function<void(const QString& path)> display) {
    Display() = std::move(display);
}

void ShowReportPage(const QString& path) {
    if (Display())
        Display()(path);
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

void SetReportPauseMsForTesting(int milliseconds) {
    PauseMs() = milliseconds;
}

} // namespace scpc
