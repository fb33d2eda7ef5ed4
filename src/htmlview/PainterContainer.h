#pragma once

#include <litehtml.h>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <atomic>
#include <future>
#include <memory>
#include <vector>

class QPainter;

namespace scpc::htmlview {

// Thrown out of the layout engine's calls when the layout under way is no longer wanted.
struct LayoutCancelled {};

// Turns true when the layout (or printing) under way is no longer wanted; none for work nobody cancels.
using CancelFlag = std::shared_ptr<const std::atomic<bool>>;

inline void ThrowIfCancelled(const CancelFlag& cancel) {
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw LayoutCancelled{};
}

// One piece of text as the layout placed it, in page coordinates: what selection, copying and page
// breaks work from.
struct TextRun {
    QRect Box;       // the run's line box: its width and the font's full height
    QString Text;
    bool Space = false;
    QFont Face;      // what it is drawn in: where each of its characters lies
};

// The drawing side of the layout engine, on QPainter: fonts, text, images, backgrounds and borders.
// It reads nothing but image files inside the folders it is given, fetches nothing, loads no style
// sheet a page names and follows no link.
class PainterContainer final : public litehtml::document_container {
public:
    // `allowedFolders`: the only folders an image may come from (the page's own and the logo folder).
    explicit PainterContainer(QStringList allowedFolders);
    ~PainterContainer();
    PainterContainer(const PainterContainer&) = delete;
    PainterContainer& operator=(const PainterContainer&) = delete;

    // The width and height the layout sees as the window (media queries, percentages of the viewport).
    void SetClientSize(QSize size) { m_client = size; }
    // While set, every drawn text run is appended here instead of being painted.
    void RecordRunsInto(std::vector<TextRun>* runs) { m_runs = runs; }
    // Once `*cancel` is true, the engine's next call into the container throws LayoutCancelled: a page
    // nobody waits for any more stops being laid out.
    void SetCancel(CancelFlag cancel) { m_cancel = std::move(cancel); }
    void ThrowIfCancelled() const { htmlview::ThrowIfCancelled(m_cancel); }
    // While set (top < bottom), only text whose line lies whole between `top` and `bottom` is drawn: a
    // printed page leaves the line under its break to the next page, also in the PDF's text.
    void SetTextBand(int top, int bottom) { m_bandTop = top, m_bandBottom = bottom; }
    // The painter the clips of the drawing under way apply to.
    void SetPainter(QPainter* painter) { m_painter = painter; }

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                      const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override;

    // While the parser builds a page: the container follows which elements are open, to split the text
    // of preformatted ones by lines.
    void SetParsing(bool parsing);
    void ElementComplete(const litehtml::element* element);
    // Whether `element`, the innermost element open while the page is parsed, holds preformatted text.
    bool IsPreformatted(const litehtml::element* element) const {
        return !m_open.empty() && m_open.back().Element == element && m_open.back().Preformatted;
    }

    // The file an image source names, or an empty string when it may not be read (another scheme, or a
    // path outside the allowed folders). Public for the tests of that rule.
    QString ImageFile(const QString& src) const;

private:
    struct Font {
        QFont Face;
        QFontMetricsF Metrics;
        int Ascent;
        // The advance of every character of a fixed-pitch font (0 otherwise): Latin-1 text in such a font
        // is measured without shaping it.
        qreal FixedAdvance;
        // Widths of very long words, cut in slices, so a word of megabytes is measured once and only
        // its visible slices are drawn.
        QHash<quint64, std::vector<qreal>> SliceEnds;
    };
    const std::vector<qreal>& Slices(Font& font, const char* text);
    static qreal Width(const Font& font, const char* text, qsizetype length);

    QStringList m_allowedFolders;
    QString m_baseFolder;
    QSize m_client{980, 674};
    std::vector<TextRun>* m_runs = nullptr;
    QPainter* m_painter = nullptr;
    CancelFlag m_cancel;
    // An image's size is read from its header while the page is parsed; its pixels are decoded on a
    // thread of their own meanwhile, and waited for when the image is first drawn.
    struct Picture {
        QSize Size;
        std::shared_future<QImage> Pixels;
        const QImage& Image() const;
    };
    QHash<QString, Picture> m_images;
    // Pictures scaled to the device pixels they were last drawn at.
    const QImage& ScaledImage(const QString& key, const QImage& image, QSize size);
    QHash<QString, QImage> m_scaledImages;
    std::vector<std::unique_ptr<Font>> m_fonts;
    int m_clipDepth = 0;
    bool m_parsing = false;
    int m_bandTop = 0;
    int m_bandBottom = 0;
    // The elements being built, innermost last, and whether their text is preformatted.
    struct OpenElement {
        const litehtml::element* Element;
        bool Preformatted;
    };
    std::vector<OpenElement> m_open;
};

} // namespace scpc::htmlview
