#include "htmlview/ReportView.h"

#include "htmlview/HtmlPage.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QThreadPool>

namespace scpc::htmlview {

namespace {

// The report area in the main window.
constexpr QSize kUsualArea(980, 674);

// A4 with the margins browsers print with.
constexpr QMarginsF kPrintMargins(12.7, 12.7, 12.7, 12.7);

// Lays the page out as a browser window of `viewport` (the whole area, bars included) would: beside
// the vertical bar when the page is taller than the area (most reports), else at the full width. A page
// wider than the area anyway (a line that cannot wrap) keeps its first layout: the bar's few pixels
// change nothing on it, and a large one takes seconds to lay out.
void LayOut(HtmlPage& page, QSize viewport, int barExtent) {
    const int besideBar = std::max(1, viewport.width() - barExtent);
    page.Layout(besideBar, viewport.height());
    if (page.Size().height() <= viewport.height() && page.Size().width() <= besideBar)
        page.Layout(viewport.width(), viewport.height());
}

void SetUpPrintedPage(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, kPrintMargins,
                                     QPageLayout::Millimeter));
}

} // namespace

TReportView::PrintDialogFunction& TReportView::PrintDialog() {
    static PrintDialogFunction dialog = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog ask(&printer, parent);
        ask.setWindowTitle(QStringLiteral("Imprimir o relatório"));
        return ask.exec() == QDialog::Accepted;
    };
    return dialog;
}

TReportView::SaveDialogFunction& TReportView::SaveDialog() {
    static SaveDialogFunction dialog = [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar o relatório como PDF"), suggested,
                                            QStringLiteral("PDF (*.pdf)"));
    };
    return dialog;
}

TReportView::TReportView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TReportView::~TReportView() {
    Abandon();
}

// A layout still running elsewhere stops, and whatever it would bring is dropped.
void TReportView::Abandon() {
    ++m_generation;
    if (m_cancelLayout)
        *m_cancelLayout = true;
    m_cancelLayout.reset();
}

void TReportView::ShowFile(const QString& path) {
    const QFileInfo info(path);
    if (info.size() > kLargestPage) {
        m_path = path;
        ShowTooLarge(info.size());
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_path = path;
        m_anchor = m_focus = -1;
        ShowNotice(QStringLiteral("Não foi possível abrir o relatório \"%1\": %2. Avise o suporte.")
                       .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    ShowHtml(file.readAll(), path);
}

void TReportView::ShowHtml(const QByteArray& html, const QString& path) {
    m_path = path;
    m_anchor = m_focus = -1;
    if (html.size() > kLargestPage) {
        ShowTooLarge(html.size());
        return;
    }
    m_html = html;
    m_notice.clear();
    m_page.reset();
    Relayout();
}

void TReportView::ShowTooLarge(qint64 bytes) {
    m_anchor = m_focus = -1;
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    ShowNotice(QStringLiteral("Este relatório tem %1 MB, mais do que esta janela mostra (até %2 MB). "
                              "Ele está gravado em \"%3\": abra-o num navegador ou avise o suporte.")
                   .arg(brazil.toString(bytes / (1024.0 * 1024.0), 'f', 1))
                   .arg(kLargestPage / (1024 * 1024))
                   .arg(QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath())));
}

void TReportView::Clear() {
    Abandon();
    m_path.clear();
    m_html.clear();
    m_page.reset();
    m_notice.clear();
    m_loading = false;
    m_anchor = m_focus = -1;
    UpdateScrollBars();
    viewport()->update();
    emit PageChanged();
}

// A message instead of a page: whatever was shown or on its way goes.
void TReportView::ShowNotice(const QString& notice) {
    Abandon();
    m_html.clear();
    m_page.reset();
    m_loading = false;
    m_notice = notice;
    UpdateScrollBars();
    viewport()->update();
    emit PageChanged();
}

bool TReportView::HasPage() const {
    return m_page && !m_loading;
}

void TReportView::Relayout() {
    if (m_html.isEmpty() && m_path.isEmpty())
        return;
    Abandon();
    const quint64 generation = m_generation;
    // A view not on screen yet has no size of its own: it lays the page out for the report area's usual
    // size, and again when it is shown at another.
    const QSize area = !isVisible() ? kUsualArea
                                    : viewport()->size()
                                          + QSize(verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0,
                                                  horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QString folder = QFileInfo(m_path).absolutePath();
    if (m_html.size() <= kLaidOutAtOnce) {
        // When only the area changed, the page already parsed (its images decoded) is laid out again.
        auto page = m_page ? std::move(m_page) : std::make_unique<HtmlPage>(m_html, folder, m_imageFolders);
        LayOut(*page, area, bar);
        Adopt(std::move(page), generation);
        return;
    }
    // Large pages are parsed and laid out on a worker thread. Meanwhile the area says the report is on its
    // way, or, when only the area's size changed, keeps showing the page as it was laid out before.
    m_loading = true;
    viewport()->update();
    emit PageChanged();
    QPointer<TReportView> self(this);
    m_cancelLayout = std::make_shared<std::atomic<bool>>(false);
    QThreadPool::globalInstance()->start([self, html = m_html, folder, folders = m_imageFolders, area, bar,
                                          generation, cancel = m_cancelLayout] {
        auto page = std::make_shared<std::unique_ptr<HtmlPage>>();
        try {
            *page = std::make_unique<HtmlPage>(html, folder, folders, cancel);
            LayOut(**page, area, bar);
            // Found here, so that the first selection on a large page does not stall the window.
            (*page)->Runs();
        } catch (const LayoutCancelled&) {
            return;
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, page, generation] {
            if (self)
                self->Adopt(std::move(*page), generation);
        }, Qt::QueuedConnection);
    });
}

void TReportView::Adopt(std::unique_ptr<HtmlPage> page, quint64 generation) {
    if (generation != m_generation)
        return;
    m_page = std::move(page);
    m_loading = false;
    m_anchor = m_focus = -1;
    UpdateScrollBars();
    // The area was resized (or minimised and restored) while the page was laid out: it is laid out again
    // for the size it has now.
    if (LaidOutForAnotherWidth()) {
        Relayout();
        return;
    }
    viewport()->update();
    emit PageChanged();
}

void TReportView::UpdateScrollBars() {
    const QSize size = m_page ? m_page->Size() : QSize();
    const bool tall = m_page && size.height() > viewport()->height() + (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0);
    const bool wide = m_page && size.width() > m_page->LaidOutWidth();
    setVerticalScrollBarPolicy(tall ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(wide ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const QSize visible = viewport()->size();
    verticalScrollBar()->setRange(0, std::max(0, size.height() - visible.height()));
    verticalScrollBar()->setPageStep(visible.height());
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - visible.width()));
    horizontalScrollBar()->setPageStep(visible.width());
    horizontalScrollBar()->setSingleStep(40);
}

bool TReportView::LaidOutForAnotherWidth() const {
    if (!m_page || !isVisible())
        return false;
    const int area = viewport()->width() + (verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0);
    // The bars coming and going change the viewport, not the area the page is laid out for.
    return area != m_page->LaidOutWidth()
           && area != m_page->LaidOutWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void TReportView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // While a layout is under way the size is looked at again when it arrives.
    if (!m_loading && LaidOutForAnotherWidth())
        Relayout();
    else
        UpdateScrollBars();
}

QPoint TReportView::ToPage(QPoint viewportPoint) const {
    return viewportPoint + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TReportView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Qt::white);
    if (!m_page) {
        const QString message = m_loading ? QStringLiteral("Carregando o relatório…") : m_notice;
        if (!message.isEmpty()) {
            painter.setPen(QColor(0x33, 0x33, 0x33));
            painter.drawText(viewport()->rect().adjusted(40, 40, -40, -40), Qt::AlignCenter | Qt::TextWordWrap, message);
        }
        return;
    }
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect clip = event->rect().translated(offset);
    painter.translate(-offset);
    painter.setClipRect(clip);
    m_page->Draw(painter, clip);
    if (HasSelection()) {
        // The selection tints what is drawn, as a browser's does.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        const QColor tint(0xB4, 0xD5, 0xFE);
        const auto& runs = m_page->Runs();
        for (qsizetype i = std::min(m_anchor, m_focus); i <= std::max(m_anchor, m_focus); ++i)
            if (runs[size_t(i)].Box.intersects(clip))
                painter.fillRect(runs[size_t(i)].Box, tint);
    }
}

QString TReportView::Text() const {
    return m_page ? m_page->Text() : QString();
}

QString TReportView::SelectedText() const {
    return m_page && HasSelection() ? m_page->Text(m_anchor, m_focus) : QString();
}

void TReportView::SelectAll() {
    if (!m_page || m_page->Runs().empty())
        return;
    m_anchor = 0;
    m_focus = qsizetype(m_page->Runs().size()) - 1;
    viewport()->update();
}

void TReportView::Copy() const {
    const QString text = SelectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

QString TReportView::SuggestedPdfName() const {
    // The user's documents, or their home where there is no such folder: never the program's folder,
    // where a report would lie for anyone who can read the program.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString document = m_documentName;
    document.remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z]")));
    const QString name = QStringLiteral("Consulta_%1_%2.pdf")
                             .arg(document.isEmpty() ? QStringLiteral("relatorio") : document,
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmm")));
    return QDir(folder).filePath(name);
}

QString TReportView::WritePdfFile(const QString& file) const {
    if (!HasPage())
        return QStringLiteral("não há relatório na tela");
    // Written aside and put in place whole, readable by the user alone as the report page is: a folder
    // that refuses it, a disk that fills up or a failed drawing leaves no file, not half of one.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    int pages = 0;
    {
        QPdfWriter writer(&out);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Consulta SCPC"));
        writer.setTitle(QFileInfo(file).completeBaseName());
        SetUpPrintedPage(writer);
        pages = HtmlPage::Print(m_html, QFileInfo(m_path).absolutePath(), m_imageFolders, writer);
    }
    if (pages <= 0) {
        out.cancelWriting();
        return QStringLiteral("o relatório não pôde ser desenhado");
    }
    if (!out.commit())
        return out.errorString();
    return QString();
}

bool TReportView::WritePdf(const QString& file) const {
    return WritePdfFile(file).isEmpty();
}

bool TReportView::SaveAsPdf() {
    if (!HasPage())
        return false;
    QString suggested = SuggestedPdfName();
    for (;;) {
        const QString file = SaveDialog()(this, suggested);
        if (file.isEmpty())
            return false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QString failure = WritePdfFile(file);
        QApplication::restoreOverrideCursor();
        if (failure.isEmpty())
            return true;
        // Told, and asked again: the operator chooses another folder or gives up.
        emit Failed(QStringLiteral("O PDF não foi salvo em \"%1\": %2. Escolha outra pasta (ou verifique o espaço "
                                   "livre do disco) e tente de novo.")
                        .arg(QDir::toNativeSeparators(file), failure));
        suggested = file;
    }
}

bool TReportView::Print() {
    if (!HasPage())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrintedPage(printer);
    printer.setDocName(QFileInfo(SuggestedPdfName()).completeBaseName());
    if (!PrintDialog()(printer, this))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int pages = HtmlPage::Print(m_html, QFileInfo(m_path).absolutePath(), m_imageFolders, printer);
    QApplication::restoreOverrideCursor();
    return pages > 0;
}

void TReportView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_page) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_anchor = m_focus = -1;
    m_selecting = true;
    const qsizetype run = m_page->RunAt(ToPage(event->position().toPoint()));
    if (run >= 0 && m_page->Runs()[size_t(run)].Box.contains(ToPage(event->position().toPoint())))
        m_anchor = m_focus = run;
    viewport()->update();
}

void TReportView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_selecting || !m_page)
        return;
    const qsizetype run = m_page->RunAt(ToPage(event->position().toPoint()));
    if (run < 0)
        return;
    if (m_anchor < 0)
        m_anchor = run;
    m_focus = run;
    // Dragging past the edge scrolls on.
    const int y = event->position().toPoint().y();
    if (y < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + y);
    else if (y > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + y - viewport()->height());
    viewport()->update();
}

void TReportView::mouseReleaseEvent(QMouseEvent* event) {
    m_selecting = false;
    if (HasSelection() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(SelectedText(), QClipboard::Selection);
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TReportView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_page)
        return;
    const QPoint point = ToPage(event->position().toPoint());
    const qsizetype run = m_page->RunAt(point);
    if (run >= 0 && m_page->Runs()[size_t(run)].Box.contains(point)) {
        m_anchor = m_focus = run;
        viewport()->update();
    }
}

void TReportView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        Copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        SelectAll();
        return;
    }
    if (event == QKeySequence::Print) {
        Print();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Home:
        verticalScrollBar()->setValue(0);
        return;
    case Qt::Key_End:
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    case Qt::Key_Space:
        verticalScrollBar()->triggerAction(event->modifiers() & Qt::ShiftModifier ? QAbstractSlider::SliderPageStepSub
                                                                                  : QAbstractSlider::SliderPageStepAdd);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void TReportView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("Copiar"), this, &TReportView::Copy);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(HasSelection());
    QAction* all = menu.addAction(QStringLiteral("Selecionar tudo"), this, &TReportView::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(HasPage());
    menu.addSeparator();
    QAction* print = menu.addAction(QStringLiteral("Imprimir…"), this, &TReportView::Print);
    print->setShortcut(QKeySequence::Print);
    print->setEnabled(HasPage());
    QAction* pdf = menu.addAction(QStringLiteral("Salvar como PDF…"), this, &TReportView::SaveAsPdf);
    pdf->setEnabled(HasPage());
    menu.exec(event->globalPos());
}

} // namespace scpc::htmlview
