/*
 * Supplies the base style sheet as one string literal, which lives as long as the program, so the
 * caller neither copies nor frees it. The page code hands it to the layout engine's context as the
 * master sheet. Order inside the text matters: between selectors of equal weight the later rule
 * wins, while a selector with an attribute or more elements beats a plain one wherever it stands.
 * So the early rule for hidden inputs survives the later one that makes every input an inline
 * block, and moving a rule among its equals can change how pages look.
 */
#include "htmlview/BrowserStyle.h"

namespace scpc::htmlview {

// The style every page starts from, as a browser applies it before the page's own: the usual look of
// each element, and the rules browsers keep for pages without a DOCTYPE (the report pages have none).
// The pages set sizes with <font size=1…7>; inside <pre> the text is monospace, whose "medium" size is
// 13 px in browsers where every other family's is 16 px, so the keyword sizes are given in pixels for
// both cases.
const char* BrowserStyleSheet() {
    // Tables reset their text to 16 px, but "pre table" outweighs that and keeps 13 px inside
    // preformatted text. In the same way "pre font" outweighs "font": data-size 3 is 16 px in
    // ordinary text and 13 px in a pre. The font rules match data-size, so a font element carrying
    // only size gets nothing from them. Cells inherit their vertical alignment through the row
    // from the row group, which makes it middle. Cell padding is listed for the values 0 to 5; for
    // any other value the general 1 px rule for td and th stays in force.
    return R"CSS(
html, address, blockquote, body, center, div, dl, dd, dt, fieldset, form, frameset, h1, h2, h3, h4, h5, h6,
hr, legend, listing, menu, ol, p, plaintext, pre, ul, xmp, section, article, aside, header, footer, nav,
main, figure, figcaption, details, summary, dialog { display: block; }
head, script, style, title, meta, link, base, noscript, template, param, datalist, area, map { display: none; }
input[type="hidden"], [hidden] { display: none; }
html { color: black; background-color: white; }
body { margin: 8px; }
p { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin: 1em 40px; }
address, i, em, cite, var, dfn { font-style: italic; }
b, strong, th { font-weight: bold; }
h1 { font-size: 2em; font-weight: bold; margin-top: 0.67em; margin-bottom: 0.67em; }
h2 { font-size: 1.5em; font-weight: bold; margin-top: 0.83em; margin-bottom: 0.83em; }
h3 { font-size: 1.17em; font-weight: bold; margin-top: 1em; margin-bottom: 1em; }
h4 { font-weight: bold; margin-top: 1.33em; margin-bottom: 1.33em; }
h5 { font-size: 0.83em; font-weight: bold; margin-top: 1.67em; margin-bottom: 1.67em; }
h6 { font-size: 0.67em; font-weight: bold; margin-top: 2.33em; margin-bottom: 2.33em; }
pre, listing, xmp, plaintext { font-family: monospace; white-space: pre; margin-top: 1em; margin-bottom: 1em; }
tt, code, kbd, samp { font-family: monospace; }
center { text-align: center; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
big { font-size: larger; }
small { font-size: smaller; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
nobr { white-space: nowrap; }
a:link, a:visited { color: #0000EE; text-decoration: underline; }
hr { border-style: inset; border-width: 1px; margin: 0.5em auto; color: gray; }
ul, menu, dir { display: block; list-style-type: disc; margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ol { display: block; list-style-type: decimal; margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
li { display: list-item; }
ul ul, ol ul { list-style-type: circle; }
ol ol ul, ol ul ul, ul ol ul, ul ul ul { list-style-type: square; }
dd { margin-left: 40px; }
dl { margin-top: 1em; margin-bottom: 1em; }
br { display: block; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; border-color: gray; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
input, select, button, textarea { display: inline-block; }
form { margin-bottom: 1em; }

/* Pages without a DOCTYPE: a table starts its text afresh instead of taking the size, weight, line
   spacing and white-space handling of what surrounds it. */
table { white-space: normal; line-height: normal; font-weight: normal; font-style: normal; font-size: 16px;
        text-align: left; }

/* Without a DOCTYPE a line in a cell or in preformatted text is as tall as what it holds: the block's
   own font does not set a minimum line height. Text written straight into the block does; the container
   wraps it in an element, which the first rule gives back its height (a <br> standing alone too). The
   second rule comes last so that it holds for a cell inside preformatted text. */
td > *, th > *, pre > *, listing > *, xmp > *, plaintext > * { line-height: normal; }
td, th, pre, listing, xmp, plaintext { line-height: 0; }
/* An image alone in a cell sits on the cell's bottom: with no text beside it there is no room kept
   below the baseline. */
td > img { vertical-align: bottom; }
/* cellpadding="N" pads every cell of its table by N pixels. */
table[cellpadding="0"] td, table[cellpadding="0"] th { padding: 0; }
table[cellpadding="1"] td, table[cellpadding="1"] th { padding: 1px; }
table[cellpadding="2"] td, table[cellpadding="2"] th { padding: 2px; }
table[cellpadding="3"] td, table[cellpadding="3"] th { padding: 3px; }
table[cellpadding="4"] td, table[cellpadding="4"] th { padding: 4px; }
table[cellpadding="5"] td, table[cellpadding="5"] th { padding: 5px; }

font[data-size="1"] { font-size: 10px; }
font[data-size="2"] { font-size: 13px; }
font[data-size="3"] { font-size: 16px; }
font[data-size="4"] { font-size: 18px; }
font[data-size="5"] { font-size: 24px; }
font[data-size="6"] { font-size: 32px; }
font[data-size="7"] { font-size: 48px; }
pre, pre table { font-size: 13px; }
pre font[data-size="1"] { font-size: 9px; }
pre font[data-size="2"] { font-size: 10px; }
pre font[data-size="3"] { font-size: 13px; }
pre font[data-size="4"] { font-size: 16px; }
pre font[data-size="5"] { font-size: 20px; }
pre font[data-size="6"] { font-size: 26px; }
pre font[data-size="7"] { font-size: 40px; }
)CSS";
}

} // namespace scpc::htmlview
