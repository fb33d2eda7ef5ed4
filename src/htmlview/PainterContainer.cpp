// Drawing for the layout engine on a QPainter: backgrounds, images, borders, list markers and clips, and
// what the engine asks of a window.

#include "htmlview/PainterContainer.h"

#include "htmlview/ContainerShared.h"

#include <QPainter>

namespace scpc::htmlview {

// May wait: dropping the last future of an image still being decoded blocks until its thread ends.
PainterContainer::~PainterContainer() = default;

void PainterContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    QPainter* painter = Painter(hdc);
    // While text runs are being recorded nothing is painted; the backgrounds and borders below
    // keep the same rule.
    if (!painter || m_runs)
        return;
    const QRectF box(marker.pos.x, marker.pos.y, marker.pos.width, marker.pos.height);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ToColor(marker.color));
    switch (marker.marker_type) {
    case litehtml::list_style_type_circle:
        // The one marker drawn as an outline, so it swaps the pen and brush set above.
        painter->setPen(ToColor(marker.color));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(box);
        break;
    case litehtml::list_style_type_square:
        painter->fillRect(box, ToColor(marker.color));
        break;
    // Any other marker type that arrives is drawn as a filled disc.
    default:
        painter->drawEllipse(box);
        break;
    }
}

void PainterContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    QPainter* painter = Painter(hdc);
    if (!painter || m_runs)
        return;
    const QRect clip(bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
    // The colour goes down first, so it shows through transparent parts of the image and stands
    // alone when the image is missing or was refused.
    if (bg.color.alpha > 0)
        painter->fillRect(clip, ToColor(bg.color));
    if (bg.image.empty())
        return;
    // The key is the source text as load_image received it, not the resolved path, so both calls
    // must be given the same spelling. Image() waits here if the decoding is still under way.
    const auto picture = m_images.constFind(QString::fromUtf8(bg.image.c_str()));
    if (picture == m_images.constEnd() || picture->Image().isNull())
        return;
    const QImage& image = picture->Image();
    // A width or height of 0 means the image's own, each decided apart from the other.
    const QSize size(bg.image_size.width > 0 ? bg.image_size.width : image.width(),
                     bg.image_size.height > 0 ? bg.image_size.height : image.height());
    const QRect first(bg.position_x, bg.position_y, size.width(), size.height());
    painter->save();
    // Intersected, not replaced, so that a clip opened by set_clip still holds; an image larger
    // than its box is cut at the box.
    painter->setClipRect(clip, Qt::IntersectClip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    switch (bg.repeat) {
    case litehtml::background_repeat_no_repeat: {
        // Drawn at the device's own pixels from a copy scaled once: a zoomed or high-density screen would
        // otherwise filter the whole picture again at every paint.
        const QTransform transform = painter->transform();
        const QRectF target = transform.mapRect(QRectF(first));
        // A copy is worth making only under a plain scale. Without one, or when rotated, the
        // painter draws the image itself; a target under one pixel goes that way too, since its
        // rounded size could be 0.
        if (transform.isScaling() && !transform.isRotating() && target.width() >= 1 && target.height() >= 1) {
            // Rounded to whole pixels: a 100 by 40 image at a scale of 3.125 maps to 312.5 by 125
            // and is scaled to 313 by 125.
            const QSize device = target.size().toSize();
            const QImage& scaled = ScaledImage(picture.key(), image, device);
            // The target is already in mapped coordinates, so drawing under the old transform
            // would scale it twice; it is put back right after.
            painter->resetTransform();
            painter->drawImage(target.topLeft(), scaled);
            painter->setTransform(transform);
        } else {
            painter->drawImage(first, image);
        }
        break;
    }
    default: {
        const bool alongX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
        const bool alongY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
        const QImage tile = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Along an axis that repeats, the area is stretched to the clip box; along the other it
        // stays one tile long.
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

// Returns a reference into the cache, good only until the next call, which may insert or clear;
// draw_background uses it at once. The key joins source and size, as in "logo.png@313x125", so one
// image can be held at several sizes.
const QImage& PainterContainer::ScaledImage(const QString& key, const QImage& image, QSize size) {
    const QString scaledKey = key + QStringLiteral("@%1x%2").arg(size.width()).arg(size.height());
    auto found = m_scaledImages.constFind(scaledKey);
    // The cache holds at most 33 entries: the next new size finds more than 32, empties it and
    // goes in alone.
    if (found == m_scaledImages.constEnd()) {
        // Only the sizes on show are kept: a new zoom or screen replaces them.
        if (m_scaledImages.size() > 32)
            m_scaledImages.clear();
        found = m_scaledImages.insert(scaledKey, image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return *found;
}

// Each side is a plain rectangle inside draw_pos, over its full length. Corners are not mitred:
// left and right are painted last and cover the ends of top and bottom. Rounded corners are not
// drawn.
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
        // A factor of 150 divides or multiplies the brightness by 1.5: a grey of 120 becomes 80 on
        // the dark sides and 180 on the light ones. Black stays black either way. Inset and groove
        // darken the top and left, outset and ridge the bottom and right; other styles keep their
        // colour on all sides.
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
    // Measured back from the far edge: with y 100, height 40 and a border of 2, it fills rows 138
    // and 139.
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

// Emptying the text leaves the engine nothing to parse for an imported sheet; the address is not
// looked at.
void PainterContainer::import_css(litehtml::tstring& text, const litehtml::tstring&, litehtml::tstring&) {
    text.clear();
}

// Each call saves the painter's state once, and del_clip must undo it on the same painter, so
// SetPainter must not change it in between. The depth is counted even without a painter, to keep
// the pairs matched. Corner radii are ignored: the clip is a rectangle, narrowed by those already
// open.
void PainterContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) {
    ++m_clipDepth;
    if (m_painter) {
        m_painter->save();
        m_painter->setClipRect(QRect(pos.x, pos.y, pos.width, pos.height), Qt::IntersectClip);
    }
}

void PainterContainer::del_clip() {
    // A call with no clip open is ignored, as restoring would take back a state saved by someone
    // else.
    if (m_clipDepth == 0)
        return;
    --m_clipDepth;
    // Brings back the whole painter state, so a pen, brush or transform set since set_clip is lost
    // along with the clip.
    if (m_painter)
        m_painter->restore();
}

void PainterContainer::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, m_client.width(), m_client.height());
}


// The type is always screen, so style rules meant for print do not apply, whatever the device.
// Screen and window share one size, so device-width queries answer as width queries do. The
// resolution of 96 matches the CSS pixels PrintPage scales from.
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

// Fixed answers, whatever language the page declares or the system uses.
void PainterContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "pt";
    culture = "pt-BR";
}

} // namespace scpc::htmlview
