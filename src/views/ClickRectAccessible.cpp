#include "views/ClickRectAccessible.h"

#include "views/ClickRect.h"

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

    void doAction(const QString& actionName) override {
        if (actionName == pressAction() && Rect()->actsAsButton())
            Rect()->click();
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

} // namespace

QAccessibleInterface* ClickRectAccessibleFactory(const QString& className, QObject* object) {
    // Only for the rectangle itself: a subclass, if one ever comes, is asked under its own name first.
    if (className != QLatin1String(TClickRect::staticMetaObject.className()))
        return nullptr;
    auto* rect = qobject_cast<TClickRect*>(object);
    return rect ? new TClickRectAccessible(rect) : nullptr;
}

} // namespace scpc
