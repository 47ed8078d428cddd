#include "console/shell/ui/frame/child_frame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>

namespace quorvane::console {

using State = WindowLayout::State;

WindowLayout LayoutOf(const QWidget& window) {
    const QRect place = window.geometry();
    const State state = window.isMinimized()   ? State::Minimized
                        : window.isMaximized() ? State::Maximized
                                               : State::Normal;
    return {state, place.x(), place.y(), place.x() + place.width(), place.y() + place.height()};
}

void ShowWithLayout(QWidget& window, const WindowLayout& layout) {
    if (layout.state == State::Minimized) return window.showMinimized();
    if (layout.state == State::Maximized) return window.showMaximized();

    // The screen that a window was left on may be gone.
    const QRect place(layout.left, layout.top, layout.right - layout.left, layout.bottom - layout.top);
    const bool reachable = !window.isWindow() || QGuiApplication::screenAt(place.center()) != nullptr;
    if (place.isValid() && reachable) window.setGeometry(place);
    window.show();
}

void CChildFrame::BringUp() {
    if (isMinimized()) showNormal();
    show();
    raise();
    mdiArea()->setActiveSubWindow(this);
    // The window that keeps the focus would come to the top again as soon as a dialog closes.
    if (!isAncestorOf(window()->focusWidget())) setFocus();
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (isMaximized()) showNormal();  // or its buttons would stay in the menu bar
    hide();
}

}  // namespace quorvane::console
