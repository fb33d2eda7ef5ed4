#include "views/ViewAccessibility.h"

#include "views/ClickRect.h"
#include "views/View.uSerasa.h"

#include <QAccessibleWidget>

namespace scpc {

namespace {

// The interface is made once per rectangle and asks on every call, so a rectangle declared a button
// after a reader first met it is still announced as one.
class TClickRectAccessible : public QAccessibleWidget {
public:
    explicit TClickRectAccessible(TClickRect* rect) : QAccessibleWidget(rect, QAccessible::Client) {}

    QAccessible::Role role() const override {
        return Rect()->actsAsButton() ? QAccessible::Button : QAccessibleWidget::role();
    }

    // A button says what it reads on screen: its lines one after the other ("Crédito Liberado Não Constam
    // Ocorrências"), or, showing only an icon, its tooltip. A name set by hand wins over both.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !Rect()->actsAsButton() || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        const QString shown = Rect()->texts().join(u' ').simplified();
        return shown.isEmpty() ? widget()->toolTip() : shown;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (Rect()->actsAsButton() && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    // The click comes from the event loop, as Qt's own buttons do it: a button that opens a modal window
    // would otherwise keep the reader waiting for its answer until that window closed.
    void doAction(const QString& actionName) override {
        if (actionName == pressAction() && Rect()->actsAsButton())
            QMetaObject::invokeMethod(Rect(), &TClickRect::click, Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(actionName);
    }

    QStringList keyBindingsForAction(const QString& actionName) const override {
        if (actionName == pressAction() && Rect()->actsAsButton() && widget()->focusPolicy() != Qt::NoFocus)
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }

private:
    TClickRect* Rect() const { return static_cast<TClickRect*>(widget()); }
};

// Asked with the class name of each object and then of its base classes; only our own classes are
// answered, each under its own name.
QAccessibleInterface* ViewFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TClickRect::staticMetaObject.className()))
        if (auto* rect = qobject_cast<TClickRect*>(object))
            return new TClickRectAccessible(rect);
    // A plain top-level widget would be a nameless-looking pane; the reader should meet a window and
    // announce its title.
    if (className == QLatin1String(TfrmSerasa::staticMetaObject.className()))
        if (auto* form = qobject_cast<TfrmSerasa*>(object))
            return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}

// Before main: the main window sets its title (which already asks for its interface when a reader
// listens) before it makes its first rectangle.
[[maybe_unused]] const bool kInstalledAtStart = (InstallViewAccessibility(), true);

} // namespace

void InstallViewAccessibility() {
    static const bool installed = (QAccessible::installFactory(&ViewFactory), true);
    Q_UNUSED(installed);
}

} // namespace scpc
