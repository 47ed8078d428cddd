#pragma once

#include <QObject>
#include <QSocketNotifier>

#include "platform/services/stop_signals.h"
#include "platform/wakeup.h"

namespace quorvane::gui {

// Tells when the program must end without asking: at log-off, or on a stop signal. One to a program.
class SessionEnd : public QObject {
    Q_OBJECT

public:
    SessionEnd();

signals:
    void Ending();

private:
    Wakeup stop_;
    StopSignals signals_{[this] { stop_.Set(); }};
    QSocketNotifier signalled_{stop_.Fd(), QSocketNotifier::Read};
};

}  // namespace quorvane::gui
