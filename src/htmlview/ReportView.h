#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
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
    // The consulted document, for the PDF's default file name.
    void SetDocumentName(const QString& document) { m_documentName = document; }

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

    void SelectAll();
    void Copy() const;
    // Asks for a printer and prints; false when nothing was printed.
    bool Print();
    // Asks for a file and writes the PDF there; false when nothing was written.
    bool SaveAsPdf();
    // The page on A4 with margins, as a PDF file readable by its owner alone; false when the file cannot
    // be written, which leaves no file behind.
    bool WritePdf(const QString& file) const;
    // The file name offered when saving as PDF.
    QString SuggestedPdfName() const;

signals:
    // A page was shown, refused or cleared: the buttons that print and save follow HasPage().
    void PageChanged();
    // Saving failed: what to tell the operator, in their words. The handler may show it modally; the save
    // dialog opens again once it returns.
    void Failed(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Relayout();
    void Abandon();
    void Adopt(std::unique_ptr<HtmlPage> page, quint64 generation);
    void ShowNotice(const QString& notice);
    void ShowTooLarge(qint64 bytes);
    void UpdateScrollBars();
    // Writes the PDF; empty when it was written, else why not.
    QString WritePdfFile(const QString& file) const;
    // The page was laid out for another width than the area has now.
    bool LaidOutForAnotherWidth() const;
    QPoint ToPage(QPoint viewportPoint) const;
    bool HasSelection() const { return m_anchor >= 0 && m_focus >= 0; }

    QString m_path;
    QByteArray m_html;
    QStringList m_imageFolders;
    QString m_documentName;
    std::unique_ptr<HtmlPage> m_page;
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
};

} // namespace scpc::htmlview
