#pragma once

#include "htmlview/PainterContainer.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class QIODevice;
class QPagedPaintDevice;

namespace scpc::htmlview {

// What a printed report says of itself, given by whoever shows it: the area knows no more of a page
// than its file.
struct PrintIdentity {
    QString BaseName; // the PDF's file name before the date and time it is saved at
    QString Header;   // top left of every printed page: whose report it is
    QString Creator;  // the PDF's creator
};

// A page as printing needs it: its bytes and where its images may come from.
struct PrintablePage {
    QByteArray Html;
    QString Folder;
    QStringList ImageFolders;
    PrintIdentity Identity;
};

// Pages printed so far and the total (0 while the page is still being laid out for the paper).
using PrintProgress = std::function<void(int done, int total)>;

// A4 with the margins browsers print with; the header and footer take their bands inside them.
void SetUpPrintedPage(QPagedPaintDevice& device);

// Lays the page out for the device's paper and prints it a page at a time, no line cut in two, each page
// with a header (the identity's header at the left, `printedAt` at the right) and a footer ("Página n de
// m"), as a browser prints. Returns the number of pages, 0 when the device cannot be painted on. Runs on
// any thread; throws LayoutCancelled, leaving the device half-printed, once `*cancel` turns true.
int PrintPage(const PrintablePage& page, QPagedPaintDevice& device, const QDateTime& printedAt,
              const CancelFlag& cancel = {}, const PrintProgress& progress = {});

// The page as a PDF written to `out`; empty when written, else why not. Throws LayoutCancelled as
// PrintPage does.
QString WritePdf(const PrintablePage& page, QIODevice& out, const QString& title, const QDateTime& printedAt,
                 const CancelFlag& cancel = {}, const PrintProgress& progress = {});

// The page as a PDF file readable by its owner alone, put in place whole or not at all: a folder that
// refuses it, a full disk or a cancellation leaves no file, not part of one. Empty when written, else why
// not, in the operator's words; a cancellation throws LayoutCancelled.
QString SavePdf(const PrintablePage& page, const QString& file, const CancelFlag& cancel = {},
                const PrintProgress& progress = {});

} // namespace scpc::htmlview
