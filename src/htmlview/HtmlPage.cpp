#include "htmlview/HtmlPage.h"

#include "htmlview/BrowserStyle.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace scpc::htmlview {

namespace {

// What Windows-1252 puts at 0x80–0x9F, where ISO-8859-1 has control codes; browsers read pages that
// declare ISO-8859-1 this way, and the report pages are written in Windows-1252.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool DeclaresUtf8(const QByteArray& html) {
    static const QRegularExpression charset(QStringLiteral(R"(charset\s*=\s*["']?\s*([A-Za-z0-9_\-:.]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(html.left(4096)));
    if (!match.hasMatch())
        return false;
    const QString name = match.captured(1).toLower();
    return name == QLatin1String("utf-8") || name == QLatin1String("utf8");
}

// The browser's style sheet, parsed once; pages only read it, whatever thread lays them out.
litehtml::context& BrowserContext() {
    static litehtml::context* context = [] {
        auto* made = new litehtml::context;
        made->load_master_stylesheet(BrowserStyleSheet());
        return made;
    }();
    return *context;
}

} // namespace

QString DecodeHtml(const QByteArray& html) {
    if (DeclaresUtf8(html))
        return QString::fromUtf8(html);
    QString text(html.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : html) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

HtmlPage::HtmlPage(const QByteArray& html, const QString& folder, const QStringList& imageFolders,
                   std::shared_ptr<const std::atomic<bool>> cancel) {
    QStringList folders{folder};
    folders << imageFolders;
    m_container = std::make_unique<PainterContainer>(folders);
    m_container->SetCancel(std::move(cancel));
    const QByteArray utf8 = DecodeHtml(html).toUtf8();
    m_container->SetParsing(true);
    m_document = litehtml::document::createFromUTF8(utf8.constData(), m_container.get(), &BrowserContext());
    m_container->SetParsing(false);
}

HtmlPage::~HtmlPage() {
    // The document hands its fonts back to the container as it goes: it must go first.
    m_document.reset();
}

void HtmlPage::Layout(int width, int height) {
    m_container->ThrowIfCancelled();
    m_container->SetClientSize(QSize(width, height));
    m_layoutWidth = width;
    m_document->render(width);
    m_size = QSize(std::max(width, m_document->width()), m_document->height());
    m_runs.clear();
    m_runsFound = false;
}

const std::vector<TextRun>& HtmlPage::Runs() const {
    if (m_runsFound || m_layoutWidth == 0)
        return m_runs;
    // The runs are what a drawing of the whole page draws, in the order it draws them.
    m_container->RecordRunsInto(&m_runs);
    const litehtml::position everything(0, 0, std::max(1, m_document->width()), std::max(1, m_document->height()));
    m_document->draw(0, 0, 0, &everything);
    m_container->RecordRunsInto(nullptr);
    std::erase_if(m_runs, [](const TextRun& run) { return run.Space; });
    m_runsFound = true;
    return m_runs;
}

void HtmlPage::Draw(QPainter& painter, const QRect& clip) {
    m_container->SetPainter(&painter);
    const litehtml::position box(clip.x(), clip.y(), clip.width(), clip.height());
    m_document->draw(reinterpret_cast<litehtml::uint_ptr>(&painter), 0, 0, &box);
    m_container->SetPainter(nullptr);
}

QString HtmlPage::Text(qsizetype from, qsizetype to) const {
    const std::vector<TextRun>& runs = Runs();
    if (runs.empty())
        return {};
    from = std::clamp<qsizetype>(from, 0, qsizetype(runs.size()) - 1);
    to = std::clamp<qsizetype>(to, 0, qsizetype(runs.size()) - 1);
    if (from > to)
        std::swap(from, to);
    QString text;
    for (qsizetype i = from; i <= to; ++i) {
        const TextRun& run = runs[size_t(i)];
        if (i > from) {
            const TextRun& before = runs[size_t(i - 1)];
            if (run.Box.top() >= before.Box.bottom() || run.Box.left() < before.Box.left())
                text += QLatin1Char('\n');
            else if (run.Box.left() > before.Box.right() + 1)
                text += QLatin1Char(' ');
        }
        text += run.Text;
    }
    return text;
}

qsizetype HtmlPage::RunAt(QPoint point) const {
    qsizetype nearest = -1;
    qint64 best = std::numeric_limits<qint64>::max();
    const std::vector<TextRun>& runs = Runs();
    for (qsizetype i = 0; i < qsizetype(runs.size()); ++i) {
        const QRect& box = runs[size_t(i)].Box;
        if (box.contains(point))
            return i;
        // Off every run: the nearest, lines counting before columns.
        const qint64 dy = point.y() < box.top() ? box.top() - point.y() : std::max(0, point.y() - box.bottom());
        const qint64 dx = point.x() < box.left() ? box.left() - point.x() : std::max(0, point.x() - box.right());
        const qint64 distance = dy * 100000 + dx;
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

QList<int> HtmlPage::PageBreaks(int pageHeight) const {
    QList<int> breaks;
    const int end = m_size.height();
    const std::vector<TextRun>& runs = Runs();
    int top = 0;
    while (top + pageHeight < end) {
        int cut = top + pageHeight;
        // A line crossing the cut moves the cut up to the line's top, unless that line alone is taller
        // than a page (then it is cut where the page ends).
        for (const TextRun& run : runs)
            if (run.Box.top() < cut && run.Box.bottom() >= cut && run.Box.top() > top)
                cut = std::min(cut, run.Box.top());
        breaks << cut;
        top = cut;
    }
    breaks << end;
    return breaks;
}

int HtmlPage::Print(const QByteArray& html, const QString& folder, const QStringList& imageFolders,
                    QPagedPaintDevice& device) {
    // The layout works in CSS pixels (96 to the inch); the painter scales them to the device.
    const QRectF paintable = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const qreal scale = device.logicalDpiX() / 96.0;
    const int width = int(paintable.width() / scale);
    const int height = int(paintable.height() / scale);
    HtmlPage page(html, folder, imageFolders);
    page.Layout(width, height);
    const QList<int> breaks = page.PageBreaks(height);

    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    painter.scale(scale, scale);
    int top = 0;
    for (qsizetype i = 0; i < breaks.size(); ++i) {
        if (i > 0)
            device.newPage();
        const int bottom = breaks[i];
        painter.save();
        painter.setClipRect(QRect(0, 0, page.Size().width(), bottom - top));
        painter.translate(0, -top);
        page.m_container->SetTextBand(top, bottom);
        page.Draw(painter, QRect(0, top, page.Size().width(), bottom - top));
        page.m_container->SetTextBand(0, 0);
        painter.restore();
        top = bottom;
    }
    return int(breaks.size());
}

} // namespace scpc::htmlview
