// report-shot [--runs] [--scale N] PAGE OUT.png [WIDTH HEIGHT]
// Draws a report page with the report area's engine at the given viewport (980 x 674 by default, the
// report area's size) into a PNG, the counterpart of a browser's screenshot of the same file; with
// --scale, on a screen of N device pixels per pixel (a browser's --force-device-scale-factor).
#include "htmlview/HtmlPage.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    // Drawing needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    // --runs: also list where each piece of text was placed, to compare positions with a browser's.
    const bool listRuns = args.removeAll(QStringLiteral("--runs")) > 0;
    qreal scale = 1;
    if (const qsizetype at = args.indexOf(QStringLiteral("--scale")); at > 0 && at + 1 < args.size()) {
        scale = std::max(0.5, args[at + 1].toDouble());
        args.remove(at, 2);
    }
    if (args.size() != 3 && args.size() != 5) {
        std::fprintf(stderr, "uso: report-shot PAGINA.html SAIDA.png [LARGURA ALTURA]\n");
        return 2;
    }
    const int width = args.size() == 5 ? args[3].toInt() : 980;
    const int height = args.size() == 5 ? args[4].toInt() : 674;
    QFile file(args[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "report-shot: %s: %s\n", qPrintable(args[1]), qPrintable(file.errorString()));
        return 1;
    }
    const QFileInfo info(args[1]);
    QElapsedTimer clock;
    clock.start();
    // A page the person running the tool names, images from anywhere, as a browser opening the file.
    scpc::htmlview::HtmlPage page(file.readAll(), info.absolutePath(), {QStringLiteral("/")});
    const qint64 parsed = clock.restart();
    page.Layout(width, height);
    const qint64 laidOut = clock.restart();
    // --runs also says how long each step took.
    if (listRuns)
        std::printf("parsed in %lld ms, laid out in %lld ms\n", parsed, laidOut);
    if (listRuns)
        for (const scpc::htmlview::TextRun& run : page.Runs())
            std::printf("%5d %5d %4d %4d  %s\n", run.Box.x(), run.Box.y(), run.Box.width(), run.Box.height(),
                        qPrintable(run.Text.left(60)));
    QImage shot(qRound(width * scale), qRound(height * scale), QImage::Format_RGB32);
    shot.setDevicePixelRatio(scale);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    page.Draw(painter, QRect(0, 0, width, height));
    painter.end();
    return shot.save(args[2]) ? 0 : 1;
}
