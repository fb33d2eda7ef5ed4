#include "htmlview/PainterContainer.h"

#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_space.h>
#include <litehtml/el_script.h>
#include <litehtml/el_style.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QImageReader>
#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string_view>

namespace scpc::htmlview {

namespace {

// Words longer than this are measured and drawn in slices of this many bytes: a report can hold one
// word of megabytes (an answer with no blanks), and shaping it whole on every paint would stall.
constexpr qsizetype kSlice = 1024;

// Characters a fixed-pitch face must give one advance: narrow, wide, blank, punctuation, accented.
constexpr char16_t kAdvanceProbes[] = {u'i', u'W', u'm', u' ', u'.', u'\u00C7', u'\u00E3'};

QColor ToColor(const litehtml::web_color& c) {
    return QColor(c.red, c.green, c.blue, c.alpha);
}

QPainter* Painter(litehtml::uint_ptr hdc) {
    return reinterpret_cast<QPainter*>(hdc);
}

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

QString CanonicalFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QString() : canonical;
}

} // namespace

PainterContainer::PainterContainer(QStringList allowedFolders) {
    for (const QString& folder : allowedFolders) {
        const QString canonical = CanonicalFolder(folder);
        if (!canonical.isEmpty())
            m_allowedFolders << canonical;
    }
    if (!allowedFolders.isEmpty())
        m_baseFolder = QFileInfo(allowedFolders.front()).absoluteFilePath();
}

PainterContainer::~PainterContainer() = default;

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
        m_runs->push_back({QRect(pos.x, pos.y, pos.width, pos.height), std::move(run), space});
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

void PainterContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    QPainter* painter = Painter(hdc);
    if (!painter || m_runs)
        return;
    const QRectF box(marker.pos.x, marker.pos.y, marker.pos.width, marker.pos.height);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ToColor(marker.color));
    switch (marker.marker_type) {
    case litehtml::list_style_type_circle:
        painter->setPen(ToColor(marker.color));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(box);
        break;
    case litehtml::list_style_type_square:
        painter->fillRect(box, ToColor(marker.color));
        break;
    default:
        painter->drawEllipse(box);
        break;
    }
}

QString PainterContainer::ImageFile(const QString& src) const {
    const QString source = src.trimmed();
    if (source.isEmpty())
        return {};
    const QUrl base = QUrl::fromLocalFile(m_baseFolder + QLatin1Char('/'));
    const QUrl resolved = base.resolved(QUrl(source, QUrl::TolerantMode));
    if (!resolved.isLocalFile() || !resolved.host().isEmpty())
        return {};
    const QString canonical = QFileInfo(resolved.toLocalFile()).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    for (const QString& folder : m_allowedFolders)
        if (canonical.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')))
            return canonical;
    return {};
}

const QImage& PainterContainer::Picture::Image() const {
    static const QImage none;
    return Pixels.valid() ? Pixels.get() : none;
}

void PainterContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t*, bool) {
    const QString key = QString::fromUtf8(src);
    if (m_images.contains(key))
        return;
    Picture picture;
    const QString file = ImageFile(key);
    if (!file.isEmpty()) {
        const auto decode = [file] {
            QImage image(file);
            // Drawn as it is kept: premultiplied pixels are what the painter blends.
            if (image.hasAlphaChannel())
                image.convertTo(QImage::Format_ARGB32_Premultiplied);
            return image;
        };
        picture.Size = QImageReader(file).size();
        if (picture.Size.isValid()) {
            picture.Pixels = std::async(std::launch::async, decode).share();
        } else {
            // A format that tells its size only by decoding: decoded here.
            std::promise<QImage> decoded;
            decoded.set_value(decode());
            picture.Pixels = decoded.get_future().share();
            picture.Size = picture.Image().size();
        }
    }
    m_images.insert(key, picture);
}

void PainterContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& sz) {
    const Picture picture = m_images.value(QString::fromUtf8(src));
    sz.width = picture.Size.isValid() ? picture.Size.width() : 0;
    sz.height = picture.Size.isValid() ? picture.Size.height() : 0;
}

void PainterContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    QPainter* painter = Painter(hdc);
    if (!painter || m_runs)
        return;
    const QRect clip(bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
    if (bg.color.alpha > 0)
        painter->fillRect(clip, ToColor(bg.color));
    if (bg.image.empty())
        return;
    const auto picture = m_images.constFind(QString::fromUtf8(bg.image.c_str()));
    if (picture == m_images.constEnd() || picture->Image().isNull())
        return;
    const QImage& image = picture->Image();
    const QSize size(bg.image_size.width > 0 ? bg.image_size.width : image.width(),
                     bg.image_size.height > 0 ? bg.image_size.height : image.height());
    const QRect first(bg.position_x, bg.position_y, size.width(), size.height());
    painter->save();
    painter->setClipRect(clip, Qt::IntersectClip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    switch (bg.repeat) {
    case litehtml::background_repeat_no_repeat:
        painter->drawImage(first, image);
        break;
    default: {
        const bool alongX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
        const bool alongY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
        const QImage tile = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QRect area = first;
        if (alongX)
            area.setLeft(clip.left()), area.setRight(clip.right());
        if (alongY)
            area.setTop(clip.top()), area.setBottom(clip.bottom());
        const QPoint offset((clip.left() - first.left()) % std::max(1, size.width()),
                            (clip.top() - first.top()) % std::max(1, size.height()));
        painter->drawTiledPixmap(area, QPixmap::fromImage(tile), alongX || alongY ? offset : QPoint());
        break;
    }
    }
    painter->restore();
}

void PainterContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                    const litehtml::position& draw_pos, bool) {
    QPainter* painter = Painter(hdc);
    if (!painter || m_runs)
        return;
    const auto visible = [](const litehtml::border& b) {
        return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
    };
    // Grooves, ridges and insets as browsers draw table borders: two tones, light and dark.
    const auto shade = [](const litehtml::border& b, bool topLeft) {
        QColor color = ToColor(b.color);
        if (b.style == litehtml::border_style_inset || b.style == litehtml::border_style_groove)
            return topLeft ? color.darker(150) : color.lighter(150);
        if (b.style == litehtml::border_style_outset || b.style == litehtml::border_style_ridge)
            return topLeft ? color.lighter(150) : color.darker(150);
        return color;
    };
    const int x = draw_pos.x, y = draw_pos.y, w = draw_pos.width, h = draw_pos.height;
    if (visible(borders.top))
        painter->fillRect(QRect(x, y, w, borders.top.width), shade(borders.top, true));
    if (visible(borders.bottom))
        painter->fillRect(QRect(x, y + h - borders.bottom.width, w, borders.bottom.width), shade(borders.bottom, false));
    if (visible(borders.left))
        painter->fillRect(QRect(x, y, borders.left.width, h), shade(borders.left, true));
    if (visible(borders.right))
        painter->fillRect(QRect(x + w - borders.right.width, y, borders.right.width, h), shade(borders.right, false));
}

void PainterContainer::set_caption(const litehtml::tchar_t*) {}

// A page's <base> does not move where images are looked for: only its own folder and the logos count.
void PainterContainer::set_base_url(const litehtml::tchar_t*) {}

// Style sheets and scripts a page names are never loaded.
void PainterContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

// Links do nothing: the report is read, not browsed.
void PainterContainer::on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) {}

void PainterContainer::set_cursor(const litehtml::tchar_t*) {}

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

void PainterContainer::import_css(litehtml::tstring& text, const litehtml::tstring&, litehtml::tstring&) {
    text.clear();
}

void PainterContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) {
    ++m_clipDepth;
    if (m_painter) {
        m_painter->save();
        m_painter->setClipRect(QRect(pos.x, pos.y, pos.width, pos.height), Qt::IntersectClip);
    }
}

void PainterContainer::del_clip() {
    if (m_clipDepth == 0)
        return;
    --m_clipDepth;
    if (m_painter)
        m_painter->restore();
}

void PainterContainer::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, m_client.width(), m_client.height());
}

namespace {

// A row of blanks as one piece. The parser gives text that is nothing but white space one piece per
// character; a text report padded with blanks then made hundreds of thousands of pieces, each styled,
// laid out and drawn on its own. One piece measures the same and collapses the same.
class BlankRun final : public litehtml::el_space {
public:
    using el_space::el_space;
    void Extend(const std::string& blanks) { m_text += blanks; }
};

bool OnlyBlanks(const std::string& text) {
    return !text.empty() && text.find_first_not_of(' ') == std::string::npos;
}

// Without a DOCTYPE a line in a table cell or in preformatted text is only as tall as what it holds (the
// style sheet gives those blocks no line height), except that text of the block's own gives its line the
// block font's height. That text is wrapped in an element of this name, which carries the height.
constexpr std::string_view kOwnTextTag = "x-own-text";

bool SizesLinesByContent(std::string_view tag) {
    return tag == "td" || tag == "th" || tag == "pre" || tag == "listing" || tag == "xmp" || tag == "plaintext";
}

bool IsTableStructure(std::string_view tag) {
    return tag == "table" || tag == "tbody" || tag == "thead" || tag == "tfoot" || tag == "tr";
}

bool IsBlockTag(std::string_view tag) {
    static const std::set<std::string_view> blocks{
        "address", "article", "aside", "blockquote", "body", "br", "caption", "center", "dd", "details",
        "dialog", "dir", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form",
        "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "html", "legend", "li", "listing", "main",
        "menu", "nav", "ol", "p", "plaintext", "pre", "section", "summary", "table", "tbody", "td",
        "tfoot", "th", "thead", "tr", "ul", "xmp"};
    return blocks.contains(tag);
}

// Whether an element just made puts something on a line: text other than blanks, or an image, in it
// or in what it holds (styles are not known yet, so this goes by the tags).
bool IsInlineContent(const litehtml::element& el) {
    if (dynamic_cast<const litehtml::el_text*>(&el))
        return !el.is_space();
    const std::string_view tag(el.get_tagName());
    if (IsBlockTag(tag))
        return false;
    if (tag == "img")
        return true;
    for (size_t i = 0; i < el.get_children_count(); ++i)
        if (IsInlineContent(*el.get_child(int(i))))
            return true;
    return false;
}

litehtml::element::ptr MakeLineBreak(const std::shared_ptr<litehtml::document>& doc, PainterContainer& container);

// Every element the parser makes tells the container when its content is complete (the parser adds an
// element to its parent once all of the element's own content is in): the container knows at each
// moment which elements are open, so it knows whether the text it is asked to split is preformatted.
// It also puts the pieces it is given where a browser's layout would have them: blanks together, line
// breaks of preformatted text as <br>s, and a block's own text in its wrapper.
template <class Base>
class Tracked : public Base {
public:
    Tracked(const std::shared_ptr<litehtml::document>& doc, PainterContainer& container)
        : Base(doc), m_container(container) {}

    bool appendChild(const litehtml::element::ptr& el) override {
        m_container.ElementComplete(el.get());
        if (!el)
            return false;
        const std::string_view tag(this->get_tagName());
        // Blanks between a table's rows and cells are no content: a browser lays out nothing for them,
        // and a page that leaves its table open holds thousands of them.
        if (el->is_space() && IsTableStructure(tag))
            return false;
        // A line break of preformatted text is laid out as a <br>, which is how a browser sizes it: a
        // line of its own where it stands alone, nothing where it ends a line of text.
        if (el->is_space() && m_container.IsPreformatted(this)) {
            std::string text;
            el->get_text(text);
            if (text == "\n")
                return Base::appendChild(MakeLineBreak(this->get_document(), m_container));
        }
        if (SizesLinesByContent(tag))
            return AppendOwnText(el);
        if (el->is_space())
            return AppendBlank(el);
        return Base::appendChild(el);
    }

private:
    litehtml::element::ptr LastChild() const {
        const size_t count = this->get_children_count();
        return count > 0 ? this->get_child(int(count - 1)) : nullptr;
    }

    // Blanks join the blanks just before them, as one piece.
    bool AppendBlank(const litehtml::element::ptr& el) {
        std::string text;
        el->get_text(text);
        if (!OnlyBlanks(text) || dynamic_cast<BlankRun*>(el.get()))
            return Base::appendChild(el);
        if (auto* run = dynamic_cast<BlankRun*>(LastChild().get())) {
            run->Extend(text);
            return true;
        }
        return Base::appendChild(std::make_shared<BlankRun>(text.c_str(), this->get_document()));
    }

    litehtml::element::ptr AppendOwnTextElement() {
        auto wrapper = std::make_shared<Tracked<litehtml::html_tag>>(this->get_document(), m_container);
        wrapper->set_tagName(kOwnTextTag.data());
        Base::appendChild(wrapper);
        return wrapper;
    }

    // The block's own text goes into the wrapper. A blank counts as such text only between two pieces of
    // content on a line, as in a browser: at the start or the end of a line it is dropped.
    bool AppendOwnText(const litehtml::element::ptr& el) {
        litehtml::element::ptr last = LastChild();
        const bool afterText = last && std::string_view(last->get_tagName()) == kOwnTextTag;
        if (dynamic_cast<litehtml::el_text*>(el.get())) {
            if (afterText)
                return last->appendChild(el);
            if (el->is_space())
                return AppendBlank(el);
            return AppendOwnTextElement()->appendChild(el);
        }
        const size_t count = this->get_children_count();
        if (count >= 2 && last->is_space() && IsInlineContent(*el)
            && IsInlineContent(*this->get_child(int(count - 2)))) {
            this->removeChild(last);
            AppendOwnTextElement()->appendChild(last);
        }
        return Base::appendChild(el);
    }

    PainterContainer& m_container;
};

// <font> as browsers read it: its size is kept for the style sheet to size (a keyword's size depends on
// whether the text is monospace, which only the style sheet knows), its colour and face become the
// element's own style, as a browser's presentational hints are.
class FontElement final : public Tracked<litehtml::html_tag> {
public:
    using Tracked::Tracked;

    void set_attr(const litehtml::tchar_t* name, const litehtml::tchar_t* value) override {
        const std::string_view key(name);
        if (key == "size") {
            Tracked::set_attr("data-size", std::to_string(FontSize(value)).c_str());
        } else if (key == "color") {
            m_hints += "color:" + std::string(value) + ";";
            Tracked::set_attr("style", (m_hints + m_ownStyle).c_str());
        } else if (key == "face") {
            m_hints += "font-family:" + std::string(value) + ";";
            Tracked::set_attr("style", (m_hints + m_ownStyle).c_str());
        } else if (key == "style") {
            m_ownStyle = value;
            Tracked::set_attr("style", (m_hints + m_ownStyle).c_str());
        } else {
            Tracked::set_attr(name, value);
        }
    }

private:
    // 1–7; "+n" and "-n" count from 3, as browsers do.
    static int FontSize(const char* value) {
        const QString text = QString::fromUtf8(value).trimmed();
        bool ok = false;
        int size = text.toInt(&ok);
        if (!ok)
            return 3;
        if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
            size += 3;
        return std::clamp(size, 1, 7);
    }

    std::string m_hints;
    std::string m_ownStyle;
};

// <br> is laid out as a block that ends the line it follows. A browser also gives a <br> that stands on a
// line of its own (after another <br>, after a block, or first in a block) the height of a line: the
// blank lines of the report between sections.
class BreakElement final : public Tracked<litehtml::el_break> {
public:
    using Tracked::Tracked;

    int render(int x, int y, int max_width, bool second_pass) override {
        const int width = Tracked::render(x, y, max_width, second_pass);
        if (StandsAlone())
            m_pos.height = line_height();
        return width;
    }

private:
    static bool IsBlock(const litehtml::element& el) {
        const litehtml::style_display display = el.get_display();
        return display != litehtml::display_inline && display != litehtml::display_inline_block
               && display != litehtml::display_inline_text && display != litehtml::display_none;
    }
    // Whether `el` puts something on a line: text that is not only white space, an image, or an inline
    // element that holds such.
    static bool HasInlineContent(const litehtml::element& el) {
        if (el.get_display() == litehtml::display_none)
            return false;
        if (el.get_display() == litehtml::display_inline_text)
            return !el.is_white_space();
        if (el.is_replaced() || el.get_display() == litehtml::display_inline_block)
            return true;
        for (size_t i = 0; i < el.get_children_count(); ++i)
            if (HasInlineContent(*el.get_child(int(i))))
                return true;
        return false;
    }
    // What precedes each <br> among `parent`'s children, judged for all of them in one pass: a text report
    // holds thousands of them in one <pre>, and a search from each one back would take seconds.
    static void JudgeSiblings(const litehtml::element& parent) {
        int before = kNothingBefore;
        for (size_t i = 0; i < parent.get_children_count(); ++i) {
            const litehtml::element::ptr child = parent.get_child(int(i));
            if (auto* br = dynamic_cast<BreakElement*>(child.get()))
                br->m_before = before;
            if (child->is_break() || IsBlock(*child))
                before = kBreakOrBlockBefore;
            else if (HasInlineContent(*child))
                before = kContentBefore;
        }
    }
    bool StandsAlone() {
        litehtml::element::ptr parent = parent_element();
        if (!parent)
            return true;
        if (m_before == kUnjudged)
            JudgeSiblings(*parent);
        if (m_before != kNothingBefore)
            return m_before == kBreakOrBlockBefore;
        // First on its own level: what comes before its parent decides, up to the first block.
        for (; parent; parent = parent->parent()) {
            if (IsBlock(*parent))
                return true;
            const litehtml::element::ptr outer = parent->parent();
            if (!outer)
                break;
            int index = -1;
            for (size_t i = 0; i < outer->get_children_count() && index < 0; ++i)
                if (outer->get_child(int(i)) == parent)
                    index = int(i);
            for (int i = index - 1; i >= 0; --i) {
                const litehtml::element::ptr before = outer->get_child(i);
                if (before->is_break() || IsBlock(*before))
                    return true;
                if (HasInlineContent(*before))
                    return false;
            }
        }
        return true;
    }
    litehtml::element::ptr parent_element() const { return std::const_pointer_cast<litehtml::element>(parent()); }

    static constexpr int kUnjudged = -2;
    static constexpr int kNothingBefore = -1;
    static constexpr int kContentBefore = 0;
    static constexpr int kBreakOrBlockBefore = 1;
    // The parse is done before any layout and never changes, so the verdict holds for every layout.
    int m_before = kUnjudged;
};

litehtml::element::ptr MakeLineBreak(const std::shared_ptr<litehtml::document>& doc, PainterContainer& container) {
    auto made = std::make_shared<BreakElement>(doc, container);
    made->set_tagName("br");
    return made;
}

} // namespace

std::shared_ptr<litehtml::element> PainterContainer::create_element(const litehtml::tchar_t* tag_name,
                                                                    const litehtml::string_map& attributes,
                                                                    const std::shared_ptr<litehtml::document>& doc) {
    ThrowIfCancelled();
    const std::string_view tag(tag_name);
    std::shared_ptr<litehtml::element> made;
    // The element kinds the engine gives these tags, each made to report when it is complete.
    if (tag == "font")
        made = std::make_shared<FontElement>(doc, *this);
    else if (tag == "br")
        made = std::make_shared<BreakElement>(doc, *this);
    else if (tag == "p")
        made = std::make_shared<Tracked<litehtml::el_para>>(doc, *this);
    else if (tag == "img")
        made = std::make_shared<Tracked<litehtml::el_image>>(doc, *this);
    else if (tag == "table")
        made = std::make_shared<Tracked<litehtml::el_table>>(doc, *this);
    else if (tag == "td" || tag == "th")
        made = std::make_shared<Tracked<litehtml::el_td>>(doc, *this);
    else if (tag == "tr")
        made = std::make_shared<Tracked<litehtml::el_tr>>(doc, *this);
    else if (tag == "link")
        made = std::make_shared<Tracked<litehtml::el_link>>(doc, *this);
    else if (tag == "title")
        made = std::make_shared<Tracked<litehtml::el_title>>(doc, *this);
    else if (tag == "a")
        made = std::make_shared<Tracked<litehtml::el_anchor>>(doc, *this);
    else if (tag == "style")
        made = std::make_shared<Tracked<litehtml::el_style>>(doc, *this);
    else if (tag == "base")
        made = std::make_shared<Tracked<litehtml::el_base>>(doc, *this);
    else if (tag == "body")
        made = std::make_shared<Tracked<litehtml::el_body>>(doc, *this);
    else if (tag == "div")
        made = std::make_shared<Tracked<litehtml::el_div>>(doc, *this);
    else if (tag == "script")
        made = std::make_shared<Tracked<litehtml::el_script>>(doc, *this);
    else
        made = std::make_shared<Tracked<litehtml::html_tag>>(doc, *this);
    if (m_parsing) {
        // Preformatted: <pre> and its kin, and what they hold, except tables, which start their text
        // afresh on pages without a DOCTYPE. An element with a style of its own may change that, so its
        // text is split as any other.
        const bool parentPreformatted = !m_open.empty() && m_open.back().Preformatted;
        const auto style = attributes.find("style");
        const bool styled = style != attributes.end() && style->second.find("white-space") != std::string::npos;
        const bool preformatted = !styled
                                  && (tag == "pre" || tag == "listing" || tag == "xmp" || tag == "plaintext"
                                      || (parentPreformatted && tag != "table"));
        m_open.push_back({made.get(), preformatted});
    }
    return made;
}

void PainterContainer::ElementComplete(const litehtml::element* element) {
    if (m_parsing && !m_open.empty() && m_open.back().Element == element)
        m_open.pop_back();
}

void PainterContainer::SetParsing(bool parsing) {
    m_parsing = parsing;
    m_open.clear();
}

void PainterContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = m_client.width();
    media.height = m_client.height();
    media.device_width = m_client.width();
    media.device_height = m_client.height();
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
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

void PainterContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "pt";
    culture = "pt-BR";
}

} // namespace scpc::htmlview
