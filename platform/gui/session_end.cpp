#include "platform/gui/session_end.h"

#include <QGuiApplication>

namespace quorvane::gui {

SessionEnd::SessionEnd() {
    connect(&signalled_, &QSocketNotifier::activated, this, [this] {
        stop_.Clear();
        emit Ending();
    });
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &SessionEnd::Ending);
}

}  // namespace quorvane::gui
