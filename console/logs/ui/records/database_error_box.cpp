#include "console/logs/ui/records/database_error_box.h"

#include <memory>
#include <set>

#include <QCoreApplication>

#include "platform/gui/text.h"
#include "platform/messages/message_box.h"
#include "platform/queued_call.h"

namespace quorvane::console {

void ShowDatabaseError(const odbc::Error& error) {
    ShowWarning(gui::ToLatin1(QString::fromStdString(error.message)), error.state);
}

DatabaseErrorSink QueuedErrorBoxes() {
    return [open = std::make_shared<std::set<std::string>>()](const odbc::Error& error) {
        const auto show = [open, error] {
            if (!open->insert(error.message).second) return;
            ShowDatabaseError(error);
            open->erase(error.message);
        };
        QueueCall(qApp, show);
    };
}

}  // namespace quorvane::console
