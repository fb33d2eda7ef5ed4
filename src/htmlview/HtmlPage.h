#pragma once

#include "htmlview/PainterContainer.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace litehtml {
class context;
class document;
} // namespace litehtml

namespace scpc::htmlview {

// One HTML page laid out as a browser lays it out, at a given width: parsed once, drawn on any painter,
// with its text runs in reading order for selection, copying and page breaks. Not tied to a widget or
// a thread: the layout of a large page can run away from the window's thread, as long as one thread at
// a time uses a page.
class HtmlPage {
public:
    // `html` as the file holds it; its declared character set decides the decoding (Windows-1252 when
    // none is declared, as browsers read "ISO-8859-1"). `folder` is the page's own folder; images come
    // only from there and from `imageFolders`.
    // With `cancel`, building and laying out the page throw LayoutCancelled once `*cancel` turns true
    // (the parser's own tree of a page cancelled while parsing is not freed).
    HtmlPage(const QByteArray& html, const QString& folder, const QStringList& imageFolders,
             CancelFlag cancel = {});
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    // From now on building and laying out throw LayoutCancelled once `*cancel` turns true.
    void SetCancel(CancelFlag cancel) { m_container->SetCancel(std::move(cancel)); }

    // Lays the page out for a viewport `width` pixels wide and `height` high.
    void Layout(int width, int height);
    int LaidOutWidth() const { return m_layoutWidth; }
    // The extent of the laid-out page; wider than the layout width only when something cannot wrap.
    QSize Size() const { return m_size; }
    // Draws the part of the page inside `clip` (page coordinates) with the painter's origin at the
    // page's top left.
    void Draw(QPainter& painter, const QRect& clip);

    // Where each piece of text of the layout lies, in the document's order (the order a browser copies a
    // selection in). Found on first use after a layout: showing a page needs none of it.
    const std::vector<TextRun>& Runs() const;
    // The text of runs [from, to] in reading order, lines joined with '\n', words with a blank.
    QString Text(qsizetype from, qsizetype to) const;
    QString Text() const { return FullText(); }
    // The run under `point`, or the nearest one; -1 for an empty page.
    qsizetype RunAt(QPoint point) const;

    // The whole text as Text() gives it; a position on the page is an offset into it (a caret between two
    // characters). Selection, copying and finding all work on these offsets.
    const QString& FullText() const;
    // Where run `run` starts in the whole text.
    qsizetype RunStart(qsizetype run) const;
    // The caret position nearest `point`: the boundary between characters closest to it on the nearest
    // run; -1 for an empty page.
    qsizetype OffsetAt(QPointF point) const;
    // The boxes that text [from, to) covers, a box per run it touches.
    QList<QRectF> Boxes(qsizetype from, qsizetype to) const;
    // The word (letters and digits) around offset `at`, as [first, end); empty when there is none.
    std::pair<qsizetype, qsizetype> WordAt(qsizetype at) const;
    // Every place `needle` occurs, as [first, end), ignoring case and accents ("goncalves" finds
    // "GONÇALVES"); in the order of the text.
    QList<std::pair<qsizetype, qsizetype>> Find(const QString& needle) const;

    // Where pages of `pageHeight` pixels end so that no line is cut in two: each break is the top of
    // the first line that would not fit whole. The last entry is the page's end.
    QList<int> PageBreaks(int pageHeight) const;
    // Draws the slice [top, bottom) of the page with the painter's origin at the slice's top; a line
    // crossing the slice's edges is left to the slice that holds it whole (a printed page's break).
    void DrawBand(QPainter& painter, int top, int bottom);

private:
    std::unique_ptr<PainterContainer> m_container;
    std::shared_ptr<litehtml::document> m_document;
    // The run whose text holds offset `at`, or the first after it.
    qsizetype RunOfOffset(qsizetype at) const;
    // Where character `index` of run `run` begins, across the run's box.
    qreal CharacterX(const TextRun& run, qsizetype index) const;

    mutable std::vector<TextRun> m_runs;
    mutable bool m_runsFound = false;
    mutable QString m_text;
    mutable std::vector<qsizetype> m_runStarts;
    mutable QString m_folded;
    QSize m_size;
    int m_layoutWidth = 0;
};

// The text of an HTML page as Unicode, decoded by its declared character set.
QString DecodeHtml(const QByteArray& html);

// Text as finding compares it: lower case, accents taken off, one character for one (offsets into the
// folded text are offsets into the text).
QString FoldForFind(const QString& text);

} // namespace scpc::htmlview
