#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace scpc {

// What assistive technology (a screen reader, the platform's accessibility tree) sees of a TClickRect:
// a button, named by its text lines or by its tooltip, that can be pressed; or, for a mere surface, an
// unnamed pane around its children. For QAccessible::installFactory.
QAccessibleInterface* ClickRectAccessibleFactory(const QString& className, QObject* object);

} // namespace scpc
