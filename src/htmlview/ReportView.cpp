#include "htmlview/ReportView.h"

#include "htmlview/HtmlPage.h"
#include "htmlview/ReportViewAccessible.h"
#include "htmlview/WorkerPool.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QThreadPool>
#include <QWheelEvent>
#include <QtMath>

namespace scpc::htmlview {

namespace {

// The report area in the main window.
constexpr QSize kUsualArea(980, 674);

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

} // namespace

TReportView::TReportView(QWidget* parent) : QAbstractScrollArea(parent) {
    InstallReportViewAccessibility();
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
    m_path = path;
    const QFileInfo info(path);
    if (info.size() > kLargestPage) {
        ShowTooLarge(info.size());
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowNotice(QStringLiteral("Não foi possível abrir o relatório \"%1\": %2. Avise o suporte.")
                       .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    ShowHtml(file.readAll(), path);
}

void TReportView::ShowHtml(const QByteArray& html, const QString& path) {
    m_path = path;
    if (html.size() > kLargestPage) {
        ShowTooLarge(html.size());
        return;
    }
    m_html = html;
    m_notice.clear();
    m_page.reset();
    m_anchor = m_focus = -1;
    m_keepOffset = -1;
    Relayout();
}

void TReportView::ShowTooLarge(qint64 bytes) {
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    ShowNotice(QStringLiteral("Este relatório tem %1 MB, mais do que esta janela mostra (até %2 MB). "
                              "Ele está gravado em \"%3\": abra-o num navegador ou avise o suporte.")
                   .arg(brazil.toString(bytes / (1024.0 * 1024.0), 'f', 1))
                   .arg(kLargestPage / (1024 * 1024))
                   .arg(QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath())));
}

void TReportView::Clear() {
    ShowNotice(QString());
    m_path.clear();
}

// A message instead of a page (none for a cleared area): whatever was shown, selected or on its way goes.
void TReportView::ShowNotice(const QString& notice) {
    Abandon();
    m_html.clear();
    m_page.reset();
    m_loading = false;
    m_anchor = m_focus = -1;
    m_notice = notice;
    UpdateScrollBars();
    viewport()->update();
    emit PageChanged();
}

bool TReportView::HasPage() const {
    return m_page && !m_loading;
}

// The area in CSS pixels: what the page is laid out for at the zoom on show, as a browser divides its
// window by its zoom.
QSize TReportView::CssArea() const {
    // A view not on screen yet has no size of its own: it lays the page out for the report area's usual
    // size, and again when it is shown at another.
    const QSize area = !isVisible() ? kUsualArea
                                    : viewport()->size()
                                          + QSize(verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0,
                                                  horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0);
    return QSize(std::max(1, int(area.width() / m_zoom)), std::max(1, int(area.height() / m_zoom)));
}

int TReportView::CssBar() const {
    return qRound(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) / m_zoom);
}

void TReportView::Relayout() {
    if (m_html.isEmpty() && m_path.isEmpty())
        return;
    // The reading position survives a new layout: the text at the top stays at the top.
    if (m_page && !m_loading && m_keepOffset < 0)
        m_keepOffset = TopOffset();
    Abandon();
    const quint64 generation = m_generation;
    const QSize area = CssArea();
    const int bar = CssBar();
    const QString folder = QFileInfo(m_path).absolutePath();
    // When only the area or the zoom changed, the page already parsed (its images decoded) is laid out
    // again; only a new page is parsed.
    std::shared_ptr<HtmlPage> parsed = std::move(m_page);
    if (m_html.size() <= kLaidOutAtOnce) {
        if (!parsed)
            parsed = std::make_shared<HtmlPage>(m_html, folder, m_imageFolders);
        LayOut(*parsed, area, bar);
        Adopt(std::move(parsed), generation);
        return;
    }
    // Large pages are parsed and laid out on a worker thread, which has the page to itself meanwhile. The
    // area says the report is on its way, over what it showed last when only the size or the zoom changed.
    m_stale = parsed ? viewport()->grab() : QPixmap();
    m_loading = true;
    viewport()->update();
    emit PageChanged();
    QPointer<TReportView> self(this);
    m_cancelLayout = std::make_shared<std::atomic<bool>>(false);
    WorkerPool().start([self, html = m_html, folder, folders = m_imageFolders, area, bar, generation,
                        cancel = m_cancelLayout, page = std::move(parsed)]() mutable {
        try {
            if (page)
                page->SetCancel(cancel);
            else
                page = std::make_shared<HtmlPage>(html, folder, folders, cancel);
            LayOut(*page, area, bar);
            // Found here, so that the first selection or search on a large page does not stall the window.
            page->FullText();
        } catch (const LayoutCancelled&) {
            return;
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, page = std::move(page), generation] {
            if (self)
                self->Adopt(page, generation);
        }, Qt::QueuedConnection);
    });
}

void TReportView::Adopt(std::shared_ptr<HtmlPage> page, quint64 generation) {
    if (generation != m_generation)
        return;
    m_page = std::move(page);
    m_loading = false;
    m_stale = QPixmap();
    UpdateScrollBars();
    // The area was resized (or minimised and restored) while the page was laid out: it is laid out again
    // for the size it has now.
    if (LaidOutForAnotherWidth()) {
        Relayout();
        return;
    }
    if (m_keepOffset >= 0) {
        const QList<QRectF> at = m_page->Boxes(m_keepOffset, m_keepOffset + 1);
        if (!at.isEmpty()) {
            verticalScrollBar()->setValue(qRound(at.first().top() * m_zoom));
            horizontalScrollBar()->setValue(0);
        }
        m_keepOffset = -1;
    }
    // A new page, or the same laid out again, is searched for what was sought.
    if (!m_findText.isEmpty()) {
        RefreshFind();
        emit FindChanged();
    }
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent loaded(this, QAccessible::DocumentLoadComplete);
        QAccessible::updateAccessibility(&loaded);
    }
    emit PageChanged();
}

void TReportView::UpdateScrollBars() {
    // The page's extent on screen, at the zoom on show.
    const QSize size = m_page ? QSize(qCeil(m_page->Size().width() * m_zoom), qCeil(m_page->Size().height() * m_zoom))
                              : QSize();
    const bool tall = m_page && size.height() > viewport()->height() + (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0);
    const bool wide = m_page && m_page->Size().width() > m_page->LaidOutWidth();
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
    // The bars coming and going change the viewport, not the area the page is laid out for.
    const int area = CssArea().width();
    return m_page->LaidOutWidth() != area && m_page->LaidOutWidth() != std::max(1, area - CssBar());
}

void TReportView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // While a layout is under way the size is looked at again when it arrives.
    if (!m_loading && LaidOutForAnotherWidth())
        Relayout();
    else
        UpdateScrollBars();
}

QPointF TReportView::ToPage(QPointF viewportPoint) const {
    return (viewportPoint + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value())) / m_zoom;
}

qsizetype TReportView::TopOffset() const {
    // At the page's top the reader is at its beginning, pictures above the first text included.
    if (!m_page || verticalScrollBar()->value() == 0)
        return -1;
    return m_page->OffsetAt(ToPage(QPointF(0, 0)));
}

void TReportView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Qt::white);
    if (!m_page) {
        if (m_loading && !m_stale.isNull())
            painter.drawPixmap(0, 0, m_stale);
        const QString message = m_loading ? QStringLiteral("Carregando o relatório…") : m_notice;
        if (!message.isEmpty())
            DrawMessage(painter, message, !m_stale.isNull());
        return;
    }
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // Page coordinates of what is to be painted: the zoom scales the page as a browser's does, text and
    // images drawn at the screen's own resolution.
    const QRect clip = QRectF(QRectF(event->rect().translated(offset)).topLeft() / m_zoom,
                              QRectF(event->rect().translated(offset)).bottomRight() / m_zoom)
                           .toAlignedRect()
                           .adjusted(-1, -1, 1, 1);
    painter.translate(-offset);
    painter.scale(m_zoom, m_zoom);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(clip);
    m_page->Draw(painter, clip);
    // Matches and the selection tint what is drawn, as a browser's do.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (qsizetype i = 0; i < m_matchBoxes.size(); ++i) {
        const QColor tint = i == m_currentMatch ? QColor(0xFF, 0x96, 0x32) : QColor(0xFF, 0xFF, 0x00);
        for (const QRectF& box : m_matchBoxes[i])
            if (box.intersects(clip))
                painter.fillRect(box, tint);
    }
    if (HasSelection())
        for (const QRectF& box : m_page->Boxes(m_anchor, m_focus))
            if (box.intersects(clip))
                painter.fillRect(box, QColor(0xB4, 0xD5, 0xFE));
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setClipping(false);
    if (m_zoomShown.isValid() && m_zoomShown.elapsed() < kZoomShownMs)
        DrawMessage(painter, QStringLiteral("%1 %").arg(ZoomPercent()), true);
}

// A message in the area: centred on an empty area, or as a small tag over the page.
void TReportView::DrawMessage(QPainter& painter, const QString& message, bool overPage) const {
    if (!overPage) {
        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.drawText(viewport()->rect().adjusted(40, 40, -40, -40), Qt::AlignCenter | Qt::TextWordWrap, message);
        return;
    }
    QFont label = QApplication::font();
    label.setPixelSize(14);
    label.setBold(true);
    painter.setFont(label);
    const QFontMetrics metrics(label);
    const QSize box = metrics.size(0, message) + QSize(24, 12);
    const QRect tag(QPoint((viewport()->width() - box.width()) / 2, 12), box);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x33, 0x33, 0x33, 0xE0));
    painter.drawRoundedRect(tag, 6, 6);
    painter.setPen(Qt::white);
    painter.drawText(tag, Qt::AlignCenter, message);
}

QString TReportView::Text() const {
    return m_page ? m_page->Text() : QString();
}


void TReportView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Ctrl and the wheel zoom a step per notch, as a browser's do.
    m_wheelZoom += event->angleDelta().y();
    while (m_wheelZoom >= 120) {
        m_wheelZoom -= 120;
        ZoomIn();
    }
    while (m_wheelZoom <= -120) {
        m_wheelZoom += 120;
        ZoomOut();
    }
    event->accept();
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
    if (event == QKeySequence::Find) {
        emit FindRequested();
        return;
    }
    if (event->key() == Qt::Key_F3 && !m_findText.isEmpty()) {
        event->modifiers() & Qt::ShiftModifier ? FindPrevious() : FindNext();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            ZoomIn();
            return;
        case Qt::Key_Minus:
            ZoomOut();
            return;
        case Qt::Key_0:
            SetZoomPercent(100);
            return;
        default:
            break;
        }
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
    QAction* find = menu.addAction(QStringLiteral("Localizar…"), this, &TReportView::FindRequested);
    find->setShortcut(QKeySequence::Find);
    find->setEnabled(HasPage());
    menu.addSeparator();
    QAction* larger = menu.addAction(QStringLiteral("Aumentar o zoom"), this, &TReportView::ZoomIn);
    larger->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    QAction* smaller = menu.addAction(QStringLiteral("Diminuir o zoom"), this, &TReportView::ZoomOut);
    smaller->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QAction* normal = menu.addAction(QStringLiteral("Tamanho normal (100 %)"), this, [this] { SetZoomPercent(100); });
    normal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    menu.addSeparator();
    QAction* print = menu.addAction(QStringLiteral("Imprimir…"), this, &TReportView::Print);
    print->setShortcut(QKeySequence::Print);
    print->setEnabled(HasPage());
    QAction* pdf = menu.addAction(QStringLiteral("Salvar como PDF…"), this, &TReportView::SaveAsPdf);
    pdf->setEnabled(HasPage());
    menu.exec(event->globalPos());
}

} // namespace scpc::htmlview
