// Figures for the report area: for each page the gallery writes (every kind of report the module shows),
// the time from the page file on disk to the page painted in the report area, against a bare
// QTextBrowser loading the same file at the same size; and the resident memory of a process showing the
// largest page either way. Prints medians; asserts nothing.
//
//     bench_report_view [--only NAME]       all figures (or one page's; "reader" for zoom, find and scale alone)
//     bench_report_view --rss ENGINE FILE   (internal) shows FILE with ENGINE and prints its peak memory
#include "htmlview/ReportView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using scpc::htmlview::TReportView;

namespace {

constexpr QSize kArea(980, 674);

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The page painted in a bare QTextBrowser, as the report area showed it before.
double TextBrowserMs(const QString& file) {
    QTextBrowser browser;
    browser.resize(kArea);
    browser.show();
    QElapsedTimer timer;
    timer.start();
    browser.setSource(QUrl::fromLocalFile(file));
    browser.viewport()->grab();
    return timer.nsecsElapsed() / 1e6;
}

// Waits for the page's layout, wherever it runs, and paints the area.
void WaitPainted(TReportView& view) {
    while (view.IsLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    view.viewport()->grab();
}

// The page painted in the report area.
double ReportViewMs(const QString& file) {
    TReportView view;
    view.resize(kArea);
    view.show();
    QElapsedTimer timer;
    timer.start();
    view.ShowFile(file);
    WaitPainted(view);
    return timer.nsecsElapsed() / 1e6;
}

// A view showing `file`, laid out and painted, ready for what a reader does next.
void ShowAndWait(TReportView& view, const QString& file) {
    view.resize(kArea);
    view.show();
    view.ShowFile(file);
    WaitPainted(view);
}

// One zoom step on a page already shown: laid out again and painted.
double ZoomStepMs(TReportView& view, int percent) {
    QElapsedTimer timer;
    timer.start();
    view.SetZoomPercent(percent);
    WaitPainted(view);
    return timer.nsecsElapsed() / 1e6;
}

// Finding a word and painting the screen with every match highlighted.
double FindMs(TReportView& view, const QString& word) {
    view.ClearFind();
    QElapsedTimer timer;
    timer.start();
    view.Find(word);
    view.viewport()->grab();
    return timer.nsecsElapsed() / 1e6;
}

// The first screen painted on a device of `ratio` pixels per logical pixel, into an image already in
// memory, as a window's backing store is.
double PaintMs(TReportView& view, QImage& image) {
    image.fill(Qt::black);
    QElapsedTimer timer;
    timer.start();
    view.viewport()->render(&image);
    return timer.nsecsElapsed() / 1e6;
}

// What a reader does on a page already shown, against loading it afresh.
void ReaderFigures(const QString& file, const QString& name, const QString& word) {
    std::vector<double> load, zoom, find, paint1, paint2;
    for (int i = 0; i < 5; ++i)
        load.push_back(ReportViewMs(file));
    TReportView view;
    ShowAndWait(view, file);
    for (int i = 0; i < 6; ++i)
        zoom.push_back(ZoomStepMs(view, i % 2 ? 100 : 125));
    view.SetZoomPercent(100);
    WaitPainted(view);
    for (int i = 0; i < 5; ++i)
        find.push_back(FindMs(view, word));
    const int matches = view.MatchCount();
    view.ClearFind();
    QImage at1(view.viewport()->size(), QImage::Format_RGB32);
    QImage at2(view.viewport()->size() * 2, QImage::Format_RGB32);
    at2.setDevicePixelRatio(2);
    for (int i = 0; i < 15; ++i) {
        paint1.push_back(PaintMs(view, at1));
        paint2.push_back(PaintMs(view, at2));
    }
    const double l = Median(load), z = Median(zoom), f = Median(find), p1 = Median(paint1), p2 = Median(paint2);
    std::printf("%s: load %.1f ms, zoom step %.1f ms, find \"%s\" (%d matches) %.1f ms, first screen at 1 %.1f ms, at 2 %.1f ms\n",
                qPrintable(name), l, z, qPrintable(word), matches, f, p1, p2);
    std::printf("ratio zoom-step-%s: %.2f (budget 0.5)\n", qPrintable(name), z / l);
    // Finding is budgeted on the longest report, where it matters.
    if (name == QLatin1String("socket-1000"))
        std::printf("ratio find-%s: %.2f (budget 0.2)\n", qPrintable(name), f / l);
    std::printf("ratio paint-ratio2-%s: %.2f (budget 3)\n", qPrintable(name), p2 / p1);
}

long PeakKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

int ShowAndReport(const QString& engine, const QString& file) {
    if (engine == QLatin1String("textbrowser"))
        TextBrowserMs(file);
    else
        ReportViewMs(file);
    std::printf("%ld\n", PeakKilobytes());
    return 0;
}

long ChildPeak(const QString& engine, const QString& file) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--rss"), engine, file});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toLong();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--rss"))
        return ShowAndReport(args[2], args[3]);
    const QString only = args.size() == 3 && args[1] == QLatin1String("--only") ? args[2] : QString();

    QTemporaryDir gallery;
    QProcess writer;
    writer.start(QStringLiteral(SCPC_BINARY_DIR "/report-gallery"), {gallery.path()});
    if (!writer.waitForFinished(-1) || writer.exitCode() != 0) {
        std::fprintf(stderr, "bench_report_view: report-gallery failed: %s\n", writer.readAllStandardError().constData());
        return 1;
    }
    QFileInfoList pages = QDir(gallery.path()).entryInfoList({QStringLiteral("*.html")}, QDir::Files, QDir::Size | QDir::Reversed);
    QString largest;
    for (const QFileInfo& page : pages) {
        const QString name = page.completeBaseName();
        if (!only.isEmpty() && name != only)
            continue;
        if (page.size() > TReportView::kLargestPage) {
            std::printf("%s: %.1f MB, larger than the area shows: refused with a message\n", qPrintable(name),
                        page.size() / 1048576.0);
            continue;
        }
        largest = page.absoluteFilePath();
        // Large pages take seconds a run: fewer runs. Small ones take a millisecond or two, where one
        // stray interruption moves a short median: more runs.
        const int runs = page.size() > 256 * 1024 ? 3 : page.size() > 8 * 1024 ? 15 : 41;
        std::vector<double> bare, ours;
        for (int i = 0; i < runs; ++i) {
            bare.push_back(TextBrowserMs(page.absoluteFilePath()));
            ours.push_back(ReportViewMs(page.absoluteFilePath()));
        }
        const double b = Median(bare), o = Median(ours);
        std::printf("%s (%lld KB): QTextBrowser %.1f ms, report area %.1f ms\n", qPrintable(name),
                    page.size() / 1024, b, o);
        std::printf("ratio page-painted-%s: %.2f (budget 1.5)\n", qPrintable(name), o / b);
    }
    for (const auto& [name, word] : {std::pair{QStringLiteral("socket-1000"), QStringLiteral("ocorrencia")},
                                     std::pair{QStringLiteral("xml-621"), QStringLiteral("empresa")}}) {
        const QString file = QDir(gallery.path()).filePath(name + QStringLiteral(".html"));
        if ((only.isEmpty() || only == name || only == QLatin1String("reader")) && QFileInfo::exists(file))
            ReaderFigures(file, name, word);
    }
    if (only == QLatin1String("reader"))
        return 0;
    if (!largest.isEmpty()) {
        const long before = ChildPeak(QStringLiteral("textbrowser"), largest);
        const long after = ChildPeak(QStringLiteral("view"), largest);
        std::printf("peak memory with %s shown: QTextBrowser %ld KB, report area %ld KB\n",
                    qPrintable(QFileInfo(largest).fileName()), before, after);
        std::printf("ratio memory-largest-page: %.2f (budget 1.3)\n", before > 0 ? double(after) / before : 0.0);
    }
    return 0;
}
