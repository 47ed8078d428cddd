#pragma once

#include <QMdiSubWindow>

#include "console/shell/window_layout.h"

namespace quorvane::console {

// Where a window lies, in the terms of its parent or of the screen, and putting it there again.
WindowLayout LayoutOf(const QWidget& window);
void ShowWithLayout(QWidget& window, const WindowLayout& layout);

// A window inside the main window. Closing only hides it, so it comes back with all it held.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT

public:
    // Shows it, restored if it is minimized, on top of the others.
    void BringUp();

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace quorvane::console
