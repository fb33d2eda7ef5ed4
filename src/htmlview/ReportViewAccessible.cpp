/*
 * Presents a TReportView to assistive technology as a read-only document. A factory registered
 * with Qt builds an adapter when Qt asks for the interface of such a view. The adapter keeps no
 * text or selection of its own: it reads both from the view and sends changes back through Select.
 * Offsets are positions in the page's full text, so a reader and the mouse share one selection.
 * With no page on show, the notice stands in as the text.
 */
#include "htmlview/ReportViewAccessible.h"

#include "htmlview/HtmlPage.h"
#include "htmlview/ReportView.h"

#include <QAccessibleWidget>

namespace scpc::htmlview {

namespace {

// The report as a screen reader sees it: a read-only document of the page's text in reading order,
// lines ended by line breaks, with the selection the operator (or the reader) made.
class ReportViewAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReportViewAccessible(TReportView* view) : QAccessibleWidget(view, QAccessible::Document) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The text interface is a second base class at its own address, so the cast must come
        // before the conversion to void*; a plain this would make Qt call through the wrong base.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        state.focusable = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            const QString name = QAccessibleWidget::text(kind);
            return name.isEmpty() ? QStringLiteral("Relatório") : name;
        }
        if (kind == QAccessible::Description && !View()->Notice().isEmpty())
            return View()->Notice();
        return QAccessibleWidget::text(kind);
    }

    // --- text ---

    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0 && View()->SelectionEnd() > View()->SelectionStart()) {
            *start = int(View()->SelectionStart());
            *end = int(View()->SelectionEnd());
        }
    }
    int selectionCount() const override { return View()->SelectionEnd() > View()->SelectionStart() ? 1 : 0; }
    void addSelection(int start, int end) override { View()->Select(start, end); }
    // There is one selection at most, so the index is ignored. Both ends move to the caret: with 2
    // to 9 selected and the focus at 9, the selection becomes 9 to 9 and the count falls to 0.
    void removeSelection(int) override { View()->Select(View()->Caret(), View()->Caret()); }
    void setSelection(int, int start, int end) override { View()->Select(start, end); }
    int cursorPosition() const override { return int(View()->Caret()); }
    void setCursorPosition(int position) override { View()->Select(position, position); }
    // A reversed range gives empty text. The clamp matters because QString::mid takes a length of
    // -1 as everything up to the end.
    QString text(int start, int end) const override { return Text().mid(start, std::max(0, end - start)); }
    int characterCount() const override { return int(Text().size()); }
    QRect characterRect(int offset) const override {
        const QRect box = View()->CharacterBox(offset);
        // Readers expect screen coordinates. A null box is returned as it is, since mapping it
        // would turn "nothing shown" into a point on the screen.
        return box.isNull() ? QRect() : QRect(View()->viewport()->mapToGlobal(box.topLeft()), box.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return int(View()->OffsetAt(View()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int start, int end) override { View()->ScrollToText(start, end); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

private:
    TReportView* View() const { return static_cast<TReportView*>(widget()); }
    QString Text() const { return View()->Page() && View()->HasPage() ? View()->Page()->FullText() : View()->Notice(); }
};

QAccessibleInterface* MakeAccessible(const QString&, QObject* object) {
    // Qt offers objects of other classes to the factory too; null lets it go on to its other
    // factories.
    if (auto* view = qobject_cast<TReportView*>(object))
        return new ReportViewAccessible(view);
    return nullptr;
}

} // namespace

void InstallReportViewAccessibility() {
    // The initialiser of a function-local static runs on the first call alone, so later calls do
    // not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(MakeAccessible);
        return true;
    }();
    (void)installed;
}

} // namespace scpc::htmlview
