// Images of a page: only files inside the folders the page may use, their sizes read while the page is
// parsed and their pixels decoded beside it.

#include "htmlview/PainterContainer.h"

#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

namespace scpc::htmlview {

namespace {

// Links and dot segments are resolved, so ImageFile can compare plain prefixes; a folder that does
// not exist gives an empty string and is left out of the list.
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
    // The order of the list matters: relative sources are resolved against its first folder.
    if (!allowedFolders.isEmpty())
        m_baseFolder = QFileInfo(allowedFolders.front()).absoluteFilePath();
}

QString PainterContainer::ImageFile(const QString& src) const {
    const QString source = src.trimmed();
    if (source.isEmpty())
        return {};
    // The closing slash makes the last folder part of the base: without it "a.png" against /x/page
    // would resolve to /x/a.png.
    const QUrl base = QUrl::fromLocalFile(m_baseFolder + QLatin1Char('/'));
    const QUrl resolved = base.resolved(QUrl(source, QUrl::TolerantMode));
    // A file URL with a host names another machine's share, so it is refused like any other
    // scheme.
    if (!resolved.isLocalFile() || !resolved.host().isEmpty())
        return {};
    // Judged by where the path really ends, after ".." and links; a missing file gives an empty
    // string.
    const QString canonical = QFileInfo(resolved.toLocalFile()).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    // The slash is part of the prefix, so /x/img does not admit /x/img2/a.png; a root folder
    // already ends in one.
    for (const QString& folder : m_allowedFolders)
        if (canonical.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')))
            return canonical;
    return {};
}

// Blocks until the decoding ends; a picture that was refused has no future and gives the null
// image.
const QImage& PainterContainer::Picture::Image() const {
    static const QImage none;
    return Pixels.valid() ? Pixels.get() : none;
}

void PainterContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t*, bool) {
    const QString key = QString::fromUtf8(src);
    // Refused sources are stored too, with no size or pixels, so each source is resolved once.
    if (m_images.contains(key))
        return;
    Picture picture;
    const QString file = ImageFile(key);
    if (!file.isEmpty()) {
        // The path is captured by value because the lambda may run on another thread after this
        // call returns.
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
    // An unknown source gives a default Picture, whose invalid size becomes 0 by 0.
    const Picture picture = m_images.value(QString::fromUtf8(src));
    sz.width = picture.Size.isValid() ? picture.Size.width() : 0;
    sz.height = picture.Size.isValid() ? picture.Size.height() : 0;
}

} // namespace scpc::htmlview
