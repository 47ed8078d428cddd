#pragma once

#include <QLabel>

namespace quorvane::gui {

// The status bar's Caps Lock, Num Lock and Scroll Lock indicators. Only X11 tells them; elsewhere they stay blank.
class KeyboardLocks : public QLabel {
public:
    void Refresh();
};

}  // namespace quorvane::gui
