#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace quorvane::gui {

// Tells when the program must end without asking: at log-off, SIGTERM, SIGINT or SIGHUP. One to a program.
class SessionEnd : public QObject {
    Q_OBJECT

public:
    SessionEnd();

signals:
    void Ending();

private:
    QSocketNotifier signalled_;
};

}  // namespace quorvane::gui
