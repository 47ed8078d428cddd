#include "console/strategy/ui/agent_access.h"

#include <QPointer>
#include <QTimer>

namespace quorvane::console {

InstallTarget::Done QueuedFor(QObject& receiver, InstallTarget::Done done) {
    return [alive = QPointer(&receiver), done = std::move(done)](InstallResult result, const std::string& reason) {
        if (alive) QTimer::singleShot(0, alive, [=] { done(result, reason); });
    };
}

}  // namespace quorvane::console
