#pragma once

// What the container's files share: the engine's colours and device handles as Qt's.

#include <litehtml.h>

#include <QColor>
#include <QPainter>

namespace scpc::htmlview {

inline QColor ToColor(const litehtml::web_color& c) {
    return QColor(c.red, c.green, c.blue, c.alpha);
}

inline QPainter* Painter(litehtml::uint_ptr hdc) {
    return reinterpret_cast<QPainter*>(hdc);
}

} // namespace scpc::htmlview
