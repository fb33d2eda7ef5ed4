#pragma once

namespace scpc {

// Teaches Qt what assistive technology (a screen reader, the platform's accessibility tree) should see
// of our own widgets: a TClickRect is a button named by its text lines, or by its tooltip when it shows
// only an icon, that can be pressed; or, for a mere surface, an unnamed pane around its children. The
// borderless main window is a window, not a pane. Done once, before any window is made: Qt keeps the
// first interface it makes for an object.
void InstallViewAccessibility();

} // namespace scpc
