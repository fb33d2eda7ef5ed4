#include "workflow/ReportDisplay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace scpc {

namespace {

constexpr int DefaultPauseMs = 2000;

int& PauseMs() {
    static int pause = DefaultPauseMs;
    return pause;
}

BeforeReportShownFunction& BeforeShown() {
    static BeforeReportShownFunction hook;
    return hook;
}

} // namespace

ScopedReportPause::ScopedReportPause(int milliseconds) : ScopedSeam(PauseMs(), milliseconds) {}

ScopedBeforeReportShown::ScopedBeforeReportShown(BeforeReportShownFunction hook)
    : ScopedSeam(BeforeShown(), std::move(hook)) {}

void ShowReportPage(ConsultationView& view, const QString& path, const QByteArray& html) {
    if (BeforeShown())
        BeforeShown()(path);
    view.ShowReport(path, html);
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
