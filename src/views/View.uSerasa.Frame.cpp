// The frame of the borderless main window: dragging by the top bar, the close and minimise icons and "Sair".
#include "views/View.uSerasa.h"

#include "views/ClickRect.h"

#include <QWindow>

namespace scpc {

namespace {
constexpr double kIconHoverOpacity = 1.0;
} // namespace

void TfrmSerasa::ConnectFrameHandlers() {
    connect(ui.RecIcones, &TClickRect::pressed, this, &TfrmSerasa::RecIconesMouseDown);
    // Only used where the platform cannot move the window itself (see RecIconesMouseDown).
    connect(ui.RecIcones, &TClickRect::dragged, this, [this](QPoint globalPos) {
        if (m_dragOffset)
            move(globalPos - *m_dragOffset);
    });
    connect(ui.RectClose, &TClickRect::clicked, this, &TfrmSerasa::RectCloseClick);
    connect(ui.RectClose, &TClickRect::mouseEntered, this, &TfrmSerasa::RectCloseMouseEnter);
    connect(ui.RectClose, &TClickRect::mouseLeft, this, &TfrmSerasa::RectCloseMouseLeave);
    connect(ui.RectMinimize, &TClickRect::clicked, this, &TfrmSerasa::RectMinimizeClick);
    connect(ui.RectMinimize, &TClickRect::mouseEntered, this, &TfrmSerasa::RectMinimizeMouseEnter);
    connect(ui.RectMinimize, &TClickRect::mouseLeft, this, &TfrmSerasa::RectMinimizeMouseLeave);
    connect(ui.rtSair, &TClickRect::clicked, this, &TfrmSerasa::rtSairClick);
}

void TfrmSerasa::RecIconesMouseDown(const QPoint& globalPos) {
    m_dragOffset.reset();
    // Disabled icons hand their presses to the bar; a press on them must still do nothing.
    for (const TClickRect* icon : {ui.RectClose, ui.RectMinimize})
        if (icon->rect().contains(icon->mapFromGlobal(globalPos)))
            return;
    // The window system moves the window best (snapping, several screens); where it cannot, the
    // rectangle's drag signal moves the window by hand, keeping the grabbed point under the pointer.
    if (QWindow* handle = windowHandle(); handle && handle->startSystemMove())
        return;
    m_dragOffset = globalPos - pos();
}

void TfrmSerasa::RectCloseClick() {
    close();
}

// The pointer lights an icon up only while it answers; leaving puts back the look of its state, so a
// disabled icon keeps its faint look however often the pointer passes over it.
void TfrmSerasa::ShowIconState(TClickRect* icon, bool pointerOver) {
    if (!icon->isEnabled())
        icon->setOpacity(kIconDisabledOpacity);
    else
        icon->setOpacity(pointerOver ? kIconHoverOpacity : kIconRestingOpacity);
}

void TfrmSerasa::RectCloseMouseEnter() {
    ShowIconState(ui.RectClose, true);
}

void TfrmSerasa::RectCloseMouseLeave() {
    ShowIconState(ui.RectClose, false);
}

void TfrmSerasa::RectMinimizeClick() {
    showMinimized();
}

void TfrmSerasa::RectMinimizeMouseEnter() {
    ShowIconState(ui.RectMinimize, true);
}

void TfrmSerasa::RectMinimizeMouseLeave() {
    ShowIconState(ui.RectMinimize, false);
}

void TfrmSerasa::rtSairClick() {
    close();
}

} // namespace scpc
