// What the report area gives its reader besides the page: selecting and copying by character, zoom and
// find.

#include "htmlview/HtmlPage.h"
#include "htmlview/ReportView.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace scpc::htmlview {

QString TReportView::SelectedText() const {
    if (!m_page || !HasSelection())
        return {};
    // A backward drag leaves the anchor after the focus: anchor 9 and focus 4 read 5 characters
    // from 4.
    return m_page->FullText().mid(std::min(m_anchor, m_focus), std::abs(m_focus - m_anchor));
}

void TReportView::SelectAll() {
    if (!m_page || m_page->FullText().isEmpty())
        return;
    m_anchor = 0;
    m_focus = m_page->FullText().size();
    viewport()->update();
}

// Both ends are clamped to the text but keep their order, because the focus is also the caret.
// Select(50, 20) on 30 characters gives anchor 30 and focus 20; SelectionStart and SelectionEnd
// sort them for readers.
void TReportView::Select(qsizetype from, qsizetype to) {
    if (!m_page)
        return;
    const qsizetype end = m_page->FullText().size();
    m_anchor = std::clamp<qsizetype>(from, 0, end);
    m_focus = std::clamp<qsizetype>(to, 0, end);
    viewport()->update();
    TellSelection();
}

// Screen readers follow the caret and the selection.
void TReportView::TellSelection() {
    // A negative anchor means nothing has been selected or clicked yet, so there is no position to
    // report.
    if (!QAccessible::isActive() || m_anchor < 0)
        return;
    QAccessibleTextSelectionEvent selection(this, int(SelectionStart()), int(SelectionEnd()));
    selection.setCursorPosition(int(Caret()));
    QAccessible::updateAccessibility(&selection);
}

QRect TReportView::CharacterBox(qsizetype offset) const {
    if (!HasPage())
        return {};
    const QList<QRectF> boxes = m_page->Boxes(offset, offset + 1);
    if (boxes.isEmpty())
        return {};
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // Page boxes are unzoomed, while scroll values count zoomed pixels, so the zoom is applied
    // first: a top at 300 with zoom 1.5 and scroll 400 lands at 50. Rounding outwards keeps the
    // whole character inside the box.
    return QRectF(boxes.first().topLeft() * m_zoom - scroll, boxes.first().size() * m_zoom).toAlignedRect();
}

qsizetype TReportView::OffsetAt(QPoint viewportPoint) const {
    return HasPage() ? m_page->OffsetAt(ToPage(viewportPoint)) : -1;
}

void TReportView::ScrollToText(qsizetype from, qsizetype to) {
    if (!HasPage())
        return;
    // An empty range is widened to one character, so that a bare caret position still has a box to
    // scroll to.
    const QList<QRectF> boxes = m_page->Boxes(from, std::max(to, from + 1));
    if (!boxes.isEmpty())
        EnsureVisible(boxes.first());
}

void TReportView::Copy() const {
    const QString text = SelectedText();
    // With nothing selected the clipboard keeps what it held.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TReportView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_page) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // From the character boundary under the press: a drag selects characters, not whole lines.
    m_anchor = m_focus = m_page->OffsetAt(ToPage(event->position()));
    // Until the release, mouse moves shift the focus while the anchor stays. A click without a
    // move leaves both equal, which counts as no selection.
    m_selecting = true;
    viewport()->update();
}

void TReportView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_selecting || !m_page || m_anchor < 0)
        return;
    m_focus = m_page->OffsetAt(ToPage(event->position()));
    // Dragging past the edge scrolls on.
    const int y = event->position().toPoint().y();
    // The scroll step is the distance past the edge, so dragging further out scrolls faster: y of
    // -12 moves up 12 pixels, and 30 below the bottom moves down 30.
    if (y < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + y);
    else if (y > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + y - viewport()->height());
    viewport()->update();
}

void TReportView::mouseReleaseEvent(QMouseEvent* event) {
    m_selecting = false;
    // Screen readers are told here and not during the drag, so they get the finished selection
    // once.
    TellSelection();
    // Where the platform has a primary selection, as X11 does, the selected text goes there too;
    // the ordinary clipboard is left for Copy.
    if (HasSelection() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(SelectedText(), QClipboard::Selection);
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TReportView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_page)
        return;
    const QPointF point = ToPage(event->position());
    const qsizetype run = m_page->RunAt(point.toPoint());
    // The point must lie inside the run's own box, so a double click beside the text selects no
    // word.
    if (run < 0 || !m_page->Runs()[size_t(run)].Box.contains(point.toPoint()))
        return;
    const auto [first, end] = m_page->WordAt(m_page->OffsetAt(point));
    if (end > first) {
        m_anchor = first;
        m_focus = end;
        viewport()->update();
    }
}

const QList<int>& TReportView::ZoomSteps() {
    // Must stay in ascending order: ZoomIn and ZoomOut search it by bisection, and its ends are
    // the zoom limits.
    static const QList<int> steps{67, 75, 80, 90, 100, 110, 125, 150, 175, 200};
    return steps;
}

int TReportView::ZoomPercent() const {
    // Rounding undoes floating-point error (1.1 times 100 is not exactly 110), so the result
    // compares reliably with the steps and with a requested percent.
    return qRound(m_zoom * 100);
}

// Takes whole percents between the first and last step, not just the steps themselves. A reading
// position already waiting in m_keepOffset is not overwritten, so several quick zooms keep the
// first one.
void TReportView::SetZoomPercent(int percent) {
    percent = std::clamp(percent, ZoomSteps().front(), ZoomSteps().back());
    m_zoomShown.start();
    // Repaints 50 ms after the display time has run out, so the level disappears even if nothing
    // else triggers a paint.
    QTimer::singleShot(kZoomShownMs + 50, viewport(), qOverload<>(&QWidget::update));
    if (percent == ZoomPercent()) {
        viewport()->update();
        return;
    }
    // The reading position as it is on show, before the zoom changes what the scroll values mean.
    if (m_page && !m_loading && m_keepOffset < 0)
        m_keepOffset = TopOffset();
    m_zoom = percent / 100.0;
    if (m_page || m_loading)
        Relayout();
    viewport()->update();
    emit ZoomChanged(percent);
}

void TReportView::ZoomIn() {
    // The first step strictly above the present zoom: 100 and 105 both go to 110, and 200 stays at
    // 200.
    const auto next = std::upper_bound(ZoomSteps().begin(), ZoomSteps().end(), ZoomPercent());
    SetZoomPercent(next == ZoomSteps().end() ? ZoomSteps().back() : *next);
}

void TReportView::ZoomOut() {
    // The step before the first one not below the present zoom: 100 goes to 90, 105 goes to 100,
    // and 67 stays at 67.
    const auto below = std::lower_bound(ZoomSteps().begin(), ZoomSteps().end(), ZoomPercent());
    SetZoomPercent(below == ZoomSteps().begin() ? ZoomSteps().front() : *(below - 1));
}

// --- find ---

int TReportView::Find(const QString& text) {
    m_findText = text;
    // Reset before RefreshFind, which would otherwise carry the index of the previous search over
    // to the new matches.
    m_currentMatch = -1;
    RefreshFind();
    if (!m_matches.isEmpty()) {
        // The first match from the reading position on, as a browser's find starts where the reader is.
        const qsizetype top = std::max<qsizetype>(0, TopOffset());
        // The fallback when every match starts above the reading position. With matches at 10, 80
        // and 200, a top of 50 picks index 1, and a top of 300 wraps to index 0.
        m_currentMatch = 0;
        for (qsizetype i = 0; i < m_matches.size(); ++i)
            if (m_matches[i].first >= top) {
                m_currentMatch = i;
                break;
            }
        ShowCurrentMatch();
    }
    viewport()->update();
    emit FindChanged();
    return int(m_matches.size());
}

// Rebuilds the matches and their boxes from m_findText. The two lists run in parallel, and the
// boxes belong to the present layout, so they must be rebuilt after the page is laid out again.
void TReportView::RefreshFind() {
    m_matches.clear();
    m_matchBoxes.clear();
    if (m_findText.isEmpty() || !m_page) {
        m_currentMatch = -1;
        return;
    }
    m_matches = m_page->Find(m_findText);
    m_matchBoxes.reserve(m_matches.size());
    for (const auto& [first, end] : m_matches)
        m_matchBoxes << m_page->Boxes(first, end);
    // The current index is kept while it still fits; otherwise it falls back to the first match,
    // or to -1 when there are none.
    if (m_currentMatch >= m_matches.size())
        m_currentMatch = m_matches.isEmpty() ? -1 : 0;
}

void TReportView::FindNext() {
    if (m_matches.isEmpty())
        return;
    m_currentMatch = (m_currentMatch + 1) % m_matches.size();
    ShowCurrentMatch();
    emit FindChanged();
}

void TReportView::FindPrevious() {
    if (m_matches.isEmpty())
        return;
    // The size is added before the remainder because in C++ -1 % 3 is -1; from index 0 of 3
    // matches this gives 2.
    m_currentMatch = (m_currentMatch - 1 + m_matches.size()) % m_matches.size();
    ShowCurrentMatch();
    emit FindChanged();
}

void TReportView::ClearFind() {
    // With the text emptied first, RefreshFind drops the matches and sets the current one to -1.
    m_findText.clear();
    RefreshFind();
    viewport()->update();
    emit FindChanged();
}

// Scrolls the current match into view.
void TReportView::ShowCurrentMatch() {
    // A match without boxes stays current but has no place to scroll to.
    if (m_currentMatch >= 0 && m_currentMatch < m_matchBoxes.size() && !m_matchBoxes[m_currentMatch].isEmpty())
        EnsureVisible(m_matchBoxes[m_currentMatch].first());
    viewport()->update();
}

// Scrolls a box of the page into view, centred when it was off screen.
void TReportView::EnsureVisible(const QRectF& box) {
    const QRectF onScreen(box.topLeft() * m_zoom, box.size() * m_zoom);
    const QRectF visible(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size());
    if (visible.contains(onScreen))
        return;
    // A centre at 1000 in a viewport 600 high scrolls to 700; the bar itself limits values near
    // the page's ends.
    verticalScrollBar()->setValue(qRound(onScreen.center().y() - viewport()->height() / 2.0));
    // Sideways it moves only when the box sticks out, leaving a third of the width before it so
    // the text leading up to the match stays readable.
    if (onScreen.right() > visible.right() || onScreen.left() < visible.left())
        horizontalScrollBar()->setValue(qRound(onScreen.left() - viewport()->width() / 3.0));
}

} // namespace scpc::htmlview
