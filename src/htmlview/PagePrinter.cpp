/*
 * Lays an HTML page out for paper and draws it band by band on a paged device. SavePdf opens the
 * target file and passes it to WritePdf, which wraps it in a PDF writer and calls PrintPage for
 * the layout, the breaks and the drawing. The device's page layout must be set before PrintPage
 * runs, since the paper's size decides the layout. Ordinary failures come back as text, while a
 * cancellation passes through all three as an exception.
 */
#include "htmlview/PagePrinter.h"

#include "htmlview/HtmlPage.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace scpc::htmlview {

namespace {

// In millimetres: half an inch, or 48 CSS pixels, on each side.
constexpr QMarginsF kPrintMargins(12.7, 12.7, 12.7, 12.7);

// The header's and the footer's bands, in CSS pixels, taken from the paper the page is laid out on.
constexpr int kBand = 22;
constexpr int kLabelPixels = 10;

// The small grey lines a browser prints above and below each page.
void DrawMarginLabels(QPainter& painter, int width, int contentHeight, const QString& header, const QString& time,
                      int number, int total) {
    QFont font;
    font.setFamilies({QStringLiteral("Roboto"), QStringLiteral("sans-serif")});
    font.setPixelSize(kLabelPixels);
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(0x44, 0x44, 0x44));
    const QFontMetricsF metrics(font);
    const qreal timeWidth = metrics.horizontalAdvance(time);
    // The header gives way to the time: on a width of 697 with a time 80 wide it is cut to 593,
    // which leaves a gap of 24.
    const QString left = metrics.elidedText(header, Qt::ElideRight, std::max<qreal>(0, width - timeWidth - 24));
    const QRectF top(0, 0, width, kBand - 6);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignTop, left);
    painter.drawText(top, Qt::AlignRight | Qt::AlignTop, time);
    // Ends exactly at the foot of the paper: with a content height of 982, 22 + 982 + 6 + 16 =
    // 1026, which is the content plus two bands.
    const QRectF bottom(0, kBand + contentHeight + 6, width, kBand - 6);
    painter.drawText(bottom, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Página %1 de %2").arg(number).arg(total));
    painter.restore();
}

} // namespace

void SetUpPrintedPage(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, kPrintMargins,
                                     QPageLayout::Millimeter));
}

int PrintPage(const PrintablePage& source, QPagedPaintDevice& device, const QDateTime& printedAt,
              const CancelFlag& cancel, const PrintProgress& progress) {
    // The layout works in CSS pixels (96 to the inch); the painter scales them to the device.
    const QRectF paintable = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // At 300 dots to the inch this is 3.125, so a paintable width of 2180 device pixels gives a
    // layout 697 wide.
    const qreal scale = device.logicalDpiX() / 96.0;
    const int width = std::max(1, int(paintable.width() / scale));
    const int height = std::max(1, int(paintable.height() / scale) - 2 * kBand);
    if (progress)
        progress(0, 0);
    HtmlPage page(source.Html, source.Folder, source.ImageFolders, cancel);
    page.Layout(width, height);
    // Each break is the bottom of one page and the top of the next, so there are as many pages as
    // breaks.
    const QList<int> breaks = page.PageBreaks(height);
    const QString time = printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));

    QPainter painter(&device);
    // WritePdf turns this 0 into its failure text.
    if (!painter.isActive())
        return 0;
    painter.scale(scale, scale);
    const int total = int(breaks.size());
    int top = 0;
    for (int i = 0; i < total; ++i) {
        ThrowIfCancelled(cancel);
        // The painter starts on the device's first page, so only later pages are asked for.
        if (i > 0)
            device.newPage();
        DrawMarginLabels(painter, width, height, source.Identity.Header, time, i + 1, total);
        // Saved for each page, or the shift below the header would add up from one page to the
        // next.
        painter.save();
        painter.translate(0, kBand);
        page.DrawBand(painter, top, breaks[i]);
        painter.restore();
        top = breaks[i];
        if (progress)
            progress(i + 1, total);
    }
    return total;
}

QString WritePdf(const PrintablePage& page, QIODevice& out, const QString& title, const QDateTime& printedAt,
                 const CancelFlag& cancel, const PrintProgress& progress) {
    int pages = 0;
    {
        QPdfWriter writer(&out);
        writer.setResolution(300);
        writer.setCreator(page.Identity.Creator);
        writer.setTitle(title);
        // Has to come before PrintPage, which reads the paper's size from the writer and starts
        // painting on it.
        SetUpPrintedPage(writer);
        pages = PrintPage(page, writer, printedAt, cancel, progress);
    }
    return pages > 0 ? QString() : QStringLiteral("o relatório não pôde ser desenhado");
}

QString SavePdf(const PrintablePage& page, const QString& file, const CancelFlag& cancel,
                const PrintProgress& progress) {
    // Written aside and put in place whole, readable by the user alone as the report page is.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    // Set before any of the report is written to the file.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString failure;
    try {
        failure = WritePdf(page, out, QFileInfo(file).completeBaseName(), QDateTime::currentDateTime(), cancel,
                           progress);
    } catch (...) {
        // Without this the file could still be committed half-written; the exception goes on so
        // that the caller can tell a cancellation from a failure.
        out.cancelWriting();
        throw;
    }
    if (!failure.isEmpty()) {
        out.cancelWriting();
        return failure;
    }
    // Write errors met while the PDF was being produced, such as a full disk, surface here:
    // WritePdf only looks at the number of pages.
    if (!out.commit())
        return out.errorString();
    return QString();
}

} // namespace scpc::htmlview
