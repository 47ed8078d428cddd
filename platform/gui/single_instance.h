#pragma once

#include <filesystem>

#include <QLocalServer>

#include "platform/unique_fd.h"

namespace quorvane::gui {

// Lets one copy of a program run on its files. The lock goes with the process, however that ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(std::filesystem::path lock_file);

    // False if another copy holds the lock; that copy is then asked to come to the front.
    bool Claim();
    // Asks the running copy to come to the front, without claiming anything. False if none runs.
    bool RaiseRunningCopy() const;

signals:
    void RaiseRequested();

private:
    QString SocketPath() const;

    std::filesystem::path lock_file_;
    UniqueFd folder_;
    UniqueFd lock_;
    QLocalServer server_;  // last, so that its socket is removed while the folder is open and the lock held
};

}  // namespace quorvane::gui
