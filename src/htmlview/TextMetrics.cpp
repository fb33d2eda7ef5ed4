// Fonts and text for the layout engine: faces as a browser picks them, widths measured as it measures
// them, text drawn where it placed it, and a page's text cut into the pieces it lays out.

#include "htmlview/ContainerShared.h"
#include "htmlview/PainterContainer.h"

#include <QFontInfo>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <string_view>

namespace scpc::htmlview {

namespace {

// Words longer than this are measured and drawn in slices of this many bytes: a report can hold one
// word of megabytes (an answer with no blanks), and shaping it whole on every paint would stall.
constexpr qsizetype kSlice = 1024;

// Characters a fixed-pitch face must give one advance: narrow, wide, blank, punctuation, accented.
constexpr char16_t kAdvanceProbes[] = {u'i', u'W', u'm', u' ', u'.', u'\u00C7', u'\u00E3'};

// A CSS family list ("Times New Roman", serif) as the families fontconfig is asked for, generic names
// kept as the generic aliases it knows.
QStringList Families(const char* faceName) {
    QStringList families;
    for (QString family : QString::fromUtf8(faceName).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        family = family.trimmed();
        if (family.size() >= 2 && (family.front() == QLatin1Char('"') || family.front() == QLatin1Char('\'')))
            family = family.mid(1, family.size() - 2);
        if (!family.isEmpty())
            families << family;
    }
    if (families.isEmpty())
        families << QStringLiteral("serif");
    return families;
}

quint64 TextKey(std::string_view text) {
    return std::hash<std::string_view>{}(text) ^ (quint64(text.size()) << 1);
}

// Slices end on a UTF-8 character boundary.
qsizetype SliceEnd(std::string_view text, qsizetype from) {
    qsizetype end = std::min<qsizetype>(from + kSlice, qsizetype(text.size()));
    while (end < qsizetype(text.size()) && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return end;
}

} // namespace

litehtml::uint_ptr PainterContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                                 litehtml::font_style italic, unsigned int decoration,
                                                 litehtml::font_metrics* fm) {
    ThrowIfCancelled();
    QFont face;
    const QStringList families = Families(faceName);
    face.setFamilies(families);
    if (families.front() == QLatin1String("monospace"))
        face.setStyleHint(QFont::Monospace);
    else if (families.front() == QLatin1String("sans-serif"))
        face.setStyleHint(QFont::SansSerif);
    else
        face.setStyleHint(QFont::Serif);
    face.setPixelSize(std::max(1, size));
    face.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    face.setItalic(italic == litehtml::fontStyleItalic);
    face.setUnderline(decoration & litehtml::font_decoration_underline);
    face.setStrikeOut(decoration & litehtml::font_decoration_linethrough);
    face.setOverline(decoration & litehtml::font_decoration_overline);
    // Unhinted outlines keep the fractional advances a browser lays text out with.
    face.setHintingPreference(QFont::PreferNoHinting);
    face.setKerning(true);

    auto font = std::make_unique<Font>(Font{face, QFontMetricsF(face), 0, 0, {}});
    if (families.front() == QLatin1String("monospace") || QFontInfo(face).fixedPitch()) {
        // Only when the face drawn really has one advance for all: fontconfig does not call every
        // monospace face fixed-pitch (Noto Sans Mono is not), and some "monospace" faces are not.
        const qreal zero = font->Metrics.horizontalAdvance(QLatin1Char('0'));
        const bool fixed = std::all_of(std::begin(kAdvanceProbes), std::end(kAdvanceProbes), [&](char16_t c) {
            return font->Metrics.horizontalAdvance(QChar(c)) == zero;
        });
        if (fixed)
            font->FixedAdvance = zero;
    }
    const int ascent = qRound(font->Metrics.ascent());
    const int descent = qRound(font->Metrics.descent());
    font->Ascent = ascent;
    if (fm) {
        fm->ascent = ascent;
        fm->descent = descent;
        fm->height = ascent + descent + qRound(font->Metrics.leading());
        fm->x_height = qRound(font->Metrics.xHeight());
        fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
    }
    m_fonts.push_back(std::move(font));
    return reinterpret_cast<litehtml::uint_ptr>(m_fonts.back().get());
}

void PainterContainer::delete_font(litehtml::uint_ptr hFont) {
    auto* font = reinterpret_cast<Font*>(hFont);
    std::erase_if(m_fonts, [font](const std::unique_ptr<Font>& f) { return f.get() == font; });
}

const std::vector<qreal>& PainterContainer::Slices(Font& font, const char* text) {
    const std::string_view bytes(text);
    const quint64 key = TextKey(bytes);
    auto found = font.SliceEnds.find(key);
    if (found != font.SliceEnds.end())
        return *found;
    std::vector<qreal> ends;
    qreal x = 0;
    for (qsizetype from = 0; from < qsizetype(bytes.size());) {
        const qsizetype end = SliceEnd(bytes, from);
        x += Width(font, bytes.data() + from, end - from);
        ends.push_back(x);
        from = end;
    }
    return *font.SliceEnds.insert(key, std::move(ends));
}

qreal PainterContainer::Width(const Font& font, const char* text, qsizetype length) {
    if (font.FixedAdvance > 0) {
        // Printable ASCII and the Latin-1 letters (two bytes in UTF-8, C2/C3 lead bytes) are one advance each.
        qsizetype characters = 0;
        bool plain = true;
        for (qsizetype i = 0; i < length && plain; ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (b >= 0x20 && b < 0x7F) {
                ++characters;
            } else if ((b == 0xC2 || b == 0xC3) && i + 1 < length) {
                const auto next = static_cast<unsigned char>(text[i + 1]);
                plain = (b == 0xC3 || next >= 0xA0) && (next & 0xC0) == 0x80;
                ++characters;
                ++i;
            } else {
                plain = false;
            }
        }
        if (plain)
            return characters * font.FixedAdvance;
    }
    return font.Metrics.horizontalAdvance(QString::fromUtf8(text, length));
}

int PainterContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    ThrowIfCancelled();
    auto* font = reinterpret_cast<Font*>(hFont);
    if (!font || !text)
        return 0;
    const qsizetype length = qsizetype(std::strlen(text));
    if (length > kSlice) {
        const std::vector<qreal>& ends = Slices(*font, text);
        return ends.empty() ? 0 : qRound(ends.back());
    }
    return qRound(Width(*font, text, length));
}

void PainterContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                                 litehtml::web_color color, const litehtml::position& pos) {
    auto* font = reinterpret_cast<Font*>(hFont);
    if (!font || !text)
        return;
    const qsizetype length = qsizetype(std::strlen(text));
    if (m_runs) {
        QString run = QString::fromUtf8(text, length);
        const bool space = run.trimmed().isEmpty();
        m_runs->push_back({QRect(pos.x, pos.y, pos.width, pos.height), std::move(run), space, font->Face});
        return;
    }
    QPainter* painter = Painter(hdc);
    if (!painter)
        return;
    if (m_bandTop < m_bandBottom && pos.height <= m_bandBottom - m_bandTop
        && (pos.y < m_bandTop || pos.y + pos.height > m_bandBottom))
        return;
    painter->setFont(font->Face);
    painter->setPen(ToColor(color));
    const qreal baseline = pos.y + font->Ascent;
    if (length <= kSlice) {
        painter->drawText(QPointF(pos.x, baseline), QString::fromUtf8(text, length));
        return;
    }
    // Only the slices the painter's clip can show.
    const std::vector<qreal>& ends = Slices(*font, text);
    const QRectF visible = painter->hasClipping() ? painter->clipBoundingRect() : QRectF(painter->window());
    const std::string_view bytes(text, length);
    qreal start = 0;
    qsizetype from = 0;
    for (const qreal end : ends) {
        const qsizetype to = SliceEnd(bytes, from);
        if (pos.x + end >= visible.left() && pos.x + start <= visible.right())
            painter->drawText(QPointF(pos.x + start, baseline), QString::fromUtf8(bytes.data() + from, to - from));
        if (pos.x + start > visible.right())
            break;
        start = end;
        from = to;
    }
}

int PainterContainer::pt_to_px(int pt) const {
    return qRound(pt * 96.0 / 72.0);
}

int PainterContainer::get_default_font_size() const {
    return 16;
}

const litehtml::tchar_t* PainterContainer::get_default_font_name() const {
    return "Times New Roman";
}

void PainterContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    QString value = QString::fromStdString(text);
    switch (tt) {
    case litehtml::text_transform_uppercase:
        value = value.toUpper();
        break;
    case litehtml::text_transform_lowercase:
        value = value.toLower();
        break;
    case litehtml::text_transform_capitalize:
        if (!value.isEmpty())
            value[0] = value[0].toUpper();
        break;
    default:
        return;
    }
    text = value.toStdString();
}

// Words and blanks, as the layout takes them; a row of blanks is one piece, not one per blank. The text
// reports are fixed-width columns padded with blanks, and a piece per blank made a large report millions
// of pieces. Line breaks and tabs stay pieces of their own: preformatted text lays them out one by one.
void PainterContainer::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                                  const std::function<void(const litehtml::tchar_t*)>& on_space) {
    ThrowIfCancelled();
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    std::string piece;
    if (!m_open.empty() && m_open.back().Preformatted) {
        // Preformatted text never wraps: a line is one piece, blanks and all, and only line breaks and
        // tabs (which the layout places itself) are pieces of their own.
        const auto isBreak = [](char c) { return c == '\n' || c == '\r' || c == '\t' || c == '\f'; };
        for (const char* at = text; *at;) {
            const char* end = at;
            if (isBreak(*at)) {
                piece.assign(at, 1);
                on_space(piece.c_str());
                ++at;
                continue;
            }
            while (*end && !isBreak(*end))
                ++end;
            piece.assign(at, end);
            if (piece.find_first_not_of(' ') == std::string::npos)
                on_space(piece.c_str());
            else
                on_word(piece.c_str());
            at = end;
        }
        return;
    }
    for (const char* at = text; *at;) {
        if (*at == ' ') {
            const char* end = at;
            while (*end == ' ')
                ++end;
            piece.assign(at, end);
            on_space(piece.c_str());
            at = end;
        } else if (isBlank(*at)) {
            piece.assign(at, 1);
            on_space(piece.c_str());
            ++at;
        } else {
            const char* end = at;
            while (*end && !isBlank(*end))
                ++end;
            piece.assign(at, end);
            on_word(piece.c_str());
            at = end;
        }
    }
}

} // namespace scpc::htmlview
