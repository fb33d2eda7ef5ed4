#pragma once

namespace scpc::htmlview {

// The browser's own style sheet the layout starts every page with.
const char* BrowserStyleSheet();

} // namespace scpc::htmlview
