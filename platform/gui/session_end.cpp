#include "platform/gui/session_end.h"

#include <csignal>

#include <QGuiApplication>

#include "platform/wakeup.h"

namespace quorvane::gui {
namespace {

const Wakeup& StopSignal() {
    static const Wakeup stop;
    return stop;
}

}  // namespace

SessionEnd::SessionEnd() : signalled_(StopSignal().Fd(), QSocketNotifier::Read) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) std::signal(number, [](int) { StopSignal().Set(); });
    connect(&signalled_, &QSocketNotifier::activated, this, [this] {
        StopSignal().Clear();
        emit Ending();
    });
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &SessionEnd::Ending);
}

}  // namespace quorvane::gui
