#pragma once

namespace scpc::htmlview {

// Makes the report areas readable by assistive technology: each is a read-only document whose text,
// caret and selection a screen reader can read and move through. Installed once, by the first area made.
void InstallReportViewAccessibility();

} // namespace scpc::htmlview
