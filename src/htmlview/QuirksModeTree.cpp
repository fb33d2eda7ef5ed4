// The tree a browser builds of a page without a DOCTYPE (quirks mode), where it differs from what the
// layout engine builds: <font> as presentational hints, <br> lines of their own, blanks in one piece,
// preformatted text split by lines, and the line heights of a block's own text.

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

#include <set>
#include <string_view>

namespace scpc::htmlview {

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

} // namespace scpc::htmlview
