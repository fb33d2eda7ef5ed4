/*
 * Turns the bytes of an HTML file into a laid-out page that can be drawn, searched and split for
 * printing. The constructor decodes and parses, Layout() gives the page its size, and the text
 * queries work on that layout. They build on each other lazily: a recording draw yields the runs,
 * the runs yield the full text with an offset for each run, and the text yields a folded copy for
 * finding. Layout() discards these caches together. Const methods fill them, so even read-only
 * calls must not overlap between threads.
 */
#include "htmlview/HtmlPage.h"

#include "htmlview/BrowserStyle.h"

#include <QFontMetricsF>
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

// Looks at the first 4096 bytes only and takes the first charset found there. Reading them as
// Latin-1 gives one character per byte, so the pattern works before the real encoding is known.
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
    // The context is allocated once and never deleted, so it is still there for pages destroyed
    // late in the program's exit. Initialising a local static is thread-safe, which matters when
    // two threads build their first pages together.
    static litehtml::context* context = [] {
        auto* made = new litehtml::context;
        made->load_master_stylesheet(BrowserStyleSheet());
        return made;
    }();
    return *context;
}

} // namespace

QString FoldForFind(const QString& text) {
    QString folded(text.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            *out++ = c.toLower();
            continue;
        }
        QChar base = c;
        // "Ç" is "C" and a cedilla, "ã" is "a" and a tilde: the letter under the marks is what counts.
        if (c.decompositionTag() == QChar::Canonical) {
            // Only the first UTF-16 unit is kept, so the output stays as long as the input. A base
            // letter that needs a surrogate pair cannot fit in one unit, and the original
            // character stays.
            const QString parts = c.decomposition();
            if (!parts.isEmpty() && !parts[0].isSurrogate())
                base = parts[0];
        }
        *out++ = base.toCaseFolded();
    }
    return folded;
}

QString DecodeHtml(const QByteArray& html) {
    if (DeclaresUtf8(html))
        return QString::fromUtf8(html);
    QString text(html.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : html) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and break the
        // range test. Byte 0x93, for example, reads table entry 0x13; bytes outside 0x80–0x9F keep
        // their value.
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

HtmlPage::HtmlPage(const QByteArray& html, const QString& folder, const QStringList& imageFolders,
                   CancelFlag cancel) {
    QStringList folders{folder};
    folders << imageFolders;
    m_container = std::make_unique<PainterContainer>(folders);
    m_container->SetCancel(std::move(cancel));
    // The engine is given UTF-8 whatever the file used, so the text is decoded first and encoded
    // again.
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
    // Runs, starts, text and folded text index one another, so they are dropped together.
    // References obtained earlier from Runs() or FullText() see the emptied contents.
    m_runs.clear();
    m_runsFound = false;
    m_text.clear();
    m_runStarts.clear();
    m_folded.clear();
}

const std::vector<TextRun>& HtmlPage::Runs() const {
    if (m_runsFound || m_layoutWidth == 0)
        return m_runs;
    // The runs are what a drawing of the whole page draws, in the order it draws them.
    m_container->RecordRunsInto(&m_runs);
    // The clip is at least one pixel each way, so a page without extent still gets a valid box.
    // The draw passes no painter handle, as only the recorded runs are wanted.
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

const QString& HtmlPage::FullText() const {
    const std::vector<TextRun>& runs = Runs();
    if (!m_runStarts.empty() || runs.empty())
        return m_text;
    m_runStarts.reserve(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const TextRun& run = runs[i];
        if (i > 0) {
            const TextRun& before = runs[i - 1];
            // A run that starts lower, or further left than the one before, begins a new line.
            // QRect::right() is the last pixel inside the box: with left 10 and width 30 it is 39,
            // so a run starting at 40 touches and gets no blank, while one at 41 does.
            if (run.Box.top() >= before.Box.bottom() || run.Box.left() < before.Box.left())
                m_text += QLatin1Char('\n');
            else if (run.Box.left() > before.Box.right() + 1)
                m_text += QLatin1Char(' ');
        }
        // Taken after the separator is added, so separators belong to no run.
        m_runStarts.push_back(m_text.size());
        m_text += run.Text;
    }
    return m_text;
}

qsizetype HtmlPage::RunStart(qsizetype run) const {
    FullText();
    return run >= 0 && run < qsizetype(m_runStarts.size()) ? m_runStarts[size_t(run)] : m_text.size();
}

QString HtmlPage::Text(qsizetype from, qsizetype to) const {
    const std::vector<TextRun>& runs = Runs();
    if (runs.empty())
        return {};
    from = std::clamp<qsizetype>(from, 0, qsizetype(runs.size()) - 1);
    to = std::clamp<qsizetype>(to, 0, qsizetype(runs.size()) - 1);
    if (from > to)
        std::swap(from, to);
    const qsizetype start = RunStart(from);
    return FullText().mid(start, RunStart(to) + runs[size_t(to)].Text.size() - start);
}

qsizetype HtmlPage::RunOfOffset(qsizetype at) const {
    FullText();
    // The last run starting at or before `at`; when `at` lies in the separator after it, the next one.
    const auto after = std::upper_bound(m_runStarts.begin(), m_runStarts.end(), at);
    if (after == m_runStarts.begin())
        return 0;
    const qsizetype run = qsizetype(after - m_runStarts.begin()) - 1;
    // With "Nome" at 0 and "Ana" at 5, offset 4 is the separator and gives run 1. Past the last
    // run the result equals the number of runs, so callers must check it before indexing.
    return at < m_runStarts[size_t(run)] + m_runs[size_t(run)].Text.size() ? run : run + 1;
}

qreal HtmlPage::CharacterX(const TextRun& run, qsizetype index) const {
    if (index <= 0 || run.Text.isEmpty())
        return run.Box.left();
    if (index >= run.Text.size())
        return run.Box.left() + run.Box.width();
    // Measured with the run's face and fitted to the box the layout gave the whole run.
    const QFontMetricsF metrics(run.Face);
    const qreal whole = metrics.horizontalAdvance(run.Text);
    const qreal part = metrics.horizontalAdvance(run.Text.left(index));
    // If the face measures 50 for the whole text, 20 for the part, and the box is 55 wide, the
    // character begins 22 from the left edge.
    return run.Box.left() + (whole > 0 ? part * run.Box.width() / whole : 0);
}

qsizetype HtmlPage::OffsetAt(QPointF point) const {
    const qsizetype index = RunAt(point.toPoint());
    if (index < 0)
        return -1;
    const TextRun& run = m_runs[size_t(index)];
    // The first boundary right of the point, then whichever of it and the one before is nearer.
    qsizetype low = 0, high = run.Text.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (CharacterX(run, middle) < point.x())
            low = middle + 1;
        else
            high = middle;
    }
    if (low > 0 && point.x() - CharacterX(run, low - 1) < CharacterX(run, low) - point.x())
        --low;
    return RunStart(index) + low;
}

QList<QRectF> HtmlPage::Boxes(qsizetype from, qsizetype to) const {
    QList<QRectF> boxes;
    if (from > to)
        std::swap(from, to);
    FullText();
    // Runs start at ascending offsets, so the loop can stop at the first one starting at or after
    // the end. For [2, 7) over "Nome" at 0 and "Ana" at 5, it covers characters 2 to 4 of the
    // first and 0 to 2 of the second.
    for (qsizetype i = RunOfOffset(from); i < qsizetype(m_runs.size()) && m_runStarts[size_t(i)] < to; ++i) {
        const TextRun& run = m_runs[size_t(i)];
        const qsizetype start = m_runStarts[size_t(i)];
        const qreal left = CharacterX(run, std::max<qsizetype>(0, from - start));
        const qreal right = CharacterX(run, std::min<qsizetype>(run.Text.size(), to - start));
        if (right > left)
            boxes << QRectF(left, run.Box.top(), right - left, run.Box.height());
    }
    return boxes;
}

std::pair<qsizetype, qsizetype> HtmlPage::WordAt(qsizetype at) const {
    const QString& text = FullText();
    const auto inWord = [&](qsizetype i) { return i >= 0 && i < text.size() && text[i].isLetterOrNumber(); };
    // A caret just behind a word still selects it: in "Ana Lima", offset 3 steps back to 2 and
    // gives [0, 3).
    if (!inWord(at) && inWord(at - 1))
        --at;
    if (!inWord(at))
        return {at, at};
    qsizetype first = at, end = at;
    while (inWord(first - 1))
        --first;
    while (inWord(end))
        ++end;
    return {first, end};
}

QList<std::pair<qsizetype, qsizetype>> HtmlPage::Find(const QString& needle) const {
    QList<std::pair<qsizetype, qsizetype>> found;
    const QString sought = FoldForFind(needle);
    if (sought.isEmpty())
        return found;
    if (m_folded.isEmpty())
        m_folded = FoldForFind(FullText());
    // The search resumes behind each match, so matches never overlap: "aa" in "aaaa" gives [0, 2)
    // and [2, 4). Line breaks stay in the folded text, so a blank in the needle does not match
    // one.
    for (qsizetype at = m_folded.indexOf(sought); at >= 0; at = m_folded.indexOf(sought, at + sought.size()))
        found.append({at, at + sought.size()});
    return found;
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
        // One pixel of vertical distance outweighs 99,999 sideways, which keeps the choice on the
        // nearest line. The sum is 64-bit because tall pages would overflow an int; on a tie the
        // earlier run stays.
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
    // Example: with pages of 1000 on a height of 2500, a line from 990 to 1005 moves the first cut
    // to 990, and the breaks are 990, 1990 and 2500. pageHeight must be positive, because the loop
    // advances by it.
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

void HtmlPage::DrawBand(QPainter& painter, int top, int bottom) {
    painter.save();
    // The clip is set before the translation, so it is in slice coordinates; afterwards page row
    // `top` lands on row 0.
    painter.setClipRect(QRect(0, 0, m_size.width(), bottom - top));
    painter.translate(0, -top);
    m_container->SetTextBand(top, bottom);
    Draw(painter, QRect(0, top, m_size.width(), bottom - top));
    m_container->SetTextBand(0, 0);
    painter.restore();
}

} // namespace scpc::htmlview
