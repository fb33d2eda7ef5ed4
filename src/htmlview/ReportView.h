#pragma once

#include "htmlview/PagePrinter.h"
#include "htmlview/PrintJob.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QElapsedTimer>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class QPrinter;

namespace scpc::htmlview {

class HtmlPage;

// The report area: shows one HTML page file laid out as a browser lays it out, scrolls it with the
// wheel, the bars and the keys, lets the operator select and copy its text, print it and save it as
// PDF. Nothing on a page runs, is fetched or is followed; images come only from the page's folder and
// the folders given.
class TReportView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Pages larger than this are not laid out (a browser would take minutes and gigabytes on the
    // largest answers); the area says so instead.
    static constexpr qint64 kLargestPage = 8 * 1024 * 1024;
    // Pages up to this size are laid out at once; larger ones away from the window's thread, so the
    // window keeps answering meanwhile.
    static constexpr qint64 kLaidOutAtOnce = 512 * 1024;
    // How long the zoom level stays on show after it changed.
    static constexpr int kZoomShownMs = 1200;

    // What asks the operator for a printer (true to print) and for the PDF's file name (empty to give
    // up); replaceable for tests, where no dialog can be answered.
    using PrintDialogFunction = std::function<bool(QPrinter& printer, QWidget* parent)>;
    using SaveDialogFunction = std::function<QString(QWidget* parent, const QString& suggested)>;
    static PrintDialogFunction& PrintDialog();
    static SaveDialogFunction& SaveDialog();

    explicit TReportView(QWidget* parent = nullptr);
    ~TReportView() override;

    // Folders besides the page's own that images may come from.
    void SetImageFolders(const QStringList& folders) { m_imageFolders = folders; }
    // What printed pages and the PDF say of the report: its name, header and creator.
    void SetPrintIdentity(const PrintIdentity& identity) { m_identity = identity; }
    const PrintIdentity& Identity() const { return m_identity; }

    // Shows the page in `path`; showing the same path again shows the file as it is now.
    void ShowFile(const QString& path);
    // Shows `html` as the page at `path` would be shown (its folder gives the images, its name the
    // notices), without reading the file: what a caller wrote is what is shown, whatever the file holds
    // by now.
    void ShowHtml(const QByteArray& html, const QString& path);
    void Clear();

    // A page is on show (not loading, not refused, not cleared): what printing and saving need.
    bool HasPage() const;
    bool IsLoading() const { return m_loading; }
    // The message shown instead of a page (too large, unreadable), or empty.
    QString Notice() const { return m_notice; }
    // The text of the page shown, lines in layout order.
    QString Text() const;
    QString SelectedText() const;
    // The page shown, for inspecting its layout; null when none.
    const HtmlPage* Page() const { return m_page.get(); }

    // The selection, as offsets into the page's text (HtmlPage::FullText); equal when nothing is selected.
    qsizetype SelectionStart() const { return std::min(m_anchor, m_focus); }
    qsizetype SelectionEnd() const { return std::max(m_anchor, m_focus); }
    void Select(qsizetype from, qsizetype to);
    // Where the caret is: the end of the selection the operator or a screen reader made last.
    qsizetype Caret() const { return std::max<qsizetype>(0, m_focus); }
    // The box of the character at `offset` in the area's viewport, or a null box when none is shown.
    QRect CharacterBox(qsizetype offset) const;
    // The text offset under a point of the viewport; -1 when no page is shown.
    qsizetype OffsetAt(QPoint viewportPoint) const;
    // Scrolls text [from, to) into view.
    void ScrollToText(qsizetype from, qsizetype to);
    void SelectAll();
    void Copy() const;

    // Zoom, in a browser's steps; the page is laid out again for the area divided by the zoom, keeping
    // the text at the top where it was. Printing and the PDF are never zoomed.
    static const QList<int>& ZoomSteps();
    int ZoomPercent() const;
    void SetZoomPercent(int percent);
    void ZoomIn();
    void ZoomOut();

    // Finding: every match of `text`, ignoring case and accents, is highlighted, and the first from the
    // reading position on becomes the current one, scrolled into view. Returns how many there are.
    int Find(const QString& text);
    void FindNext();
    void FindPrevious();
    void ClearFind();
    int MatchCount() const { return int(m_matches.size()); }
    // The current match, from 0; -1 when none.
    int CurrentMatch() const { return int(m_currentMatch); }
    // Where match `index` lies in the page's text, as [first, end).
    std::pair<qsizetype, qsizetype> Match(int index) const { return m_matches.value(index); }
    // Asks for a printer and prints, showing the pages done with a "Cancelar"; false when nothing was
    // printed (a failure is told through Failed).
    bool Print();
    // Asks for a file and writes the PDF there, as printing does; false when nothing was written.
    bool SaveAsPdf();
    // The page on A4 with margins, as a PDF file readable by its owner alone; false when the file cannot
    // be written, which leaves no file behind.
    bool WritePdf(const QString& file);
    // The file name offered when saving as PDF.
    QString SuggestedPdfName() const;

signals:
    // A page was shown, refused or cleared: the buttons that print and save follow HasPage().
    void PageChanged();
    // Saving failed: what to tell the operator, in their words. The handler may show it modally; the save
    // dialog opens again once it returns.
    void Failed(const QString& message);
    // Ctrl+F or "Localizar…": the find bar opens.
    void FindRequested();
    // The matches or the current one changed.
    void FindChanged();
    // The zoom changed, to keep for the next report.
    void ZoomChanged(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Relayout();
    void Abandon();
    void Adopt(std::shared_ptr<HtmlPage> page, quint64 generation);
    QSize CssArea() const;
    int CssBar() const;
    void ShowNotice(const QString& notice);
    void DrawMessage(QPainter& painter, const QString& message, bool overPage) const;
    // The text offset at the top left of what is on show; -1 at the page's very top (or with no page).
    qsizetype TopOffset() const;
    void RefreshFind();
    void ShowCurrentMatch();
    void EnsureVisible(const QRectF& pageBox);
    void TellSelection();
    void ShowTooLarge(qint64 bytes);
    void UpdateScrollBars();
    // Writes the PDF with the pages done on show.
    PrintJobOutcome WritePdfFile(const QString& file);
    PrintablePage Printable() const;
    // The page was laid out for another width than the area has now.
    bool LaidOutForAnotherWidth() const;
    QPointF ToPage(QPointF viewportPoint) const;
    bool HasSelection() const { return m_anchor >= 0 && m_focus >= 0 && m_anchor != m_focus; }

    QString m_path;
    QByteArray m_html;
    QStringList m_imageFolders;
    PrintIdentity m_identity;
    // Shared only with the worker that lays it out again, while the view holds none.
    std::shared_ptr<HtmlPage> m_page;
    // What was on show while a large page is laid out again for a new size or zoom.
    QPixmap m_stale;
    QString m_notice;
    bool m_loading = false;
    // Counts the layouts asked for; a layout that finishes after a newer one was asked for is dropped.
    quint64 m_generation = 0;
    // Set when the layout running on the worker is no longer wanted (another page, the view gone), so
    // the program never waits at its end for a page nobody will see.
    std::shared_ptr<std::atomic<bool>> m_cancelLayout;
    qsizetype m_anchor = -1;
    qsizetype m_focus = -1;
    bool m_selecting = false;
    qreal m_zoom = 1.0;
    int m_wheelZoom = 0;
    QElapsedTimer m_zoomShown;
    // The text offset to keep at the top once the page is laid out again.
    qsizetype m_keepOffset = -1;
    QString m_findText;
    QList<std::pair<qsizetype, qsizetype>> m_matches;
    QList<QList<QRectF>> m_matchBoxes;
    qsizetype m_currentMatch = -1;
};

} // namespace scpc::htmlview
