#include "platform/gui/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include <QLocalSocket>

namespace quorvane::gui {
namespace {

constexpr int kConnectTimeoutMs = 2000;

}  // namespace

SingleInstance::SingleInstance(std::filesystem::path lock_file)
    : lock_file_(std::move(lock_file)),
      folder_(open(lock_file_.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* caller = server_.nextPendingConnection()) caller->deleteLater();
        emit RaiseRequested();
    });
}

bool SingleInstance::Claim() {
    lock_.Reset(open(lock_file_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!lock_) return true;  // where no lock can be made, two copies cannot overwrite each other's files either
    if (flock(lock_.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        lock_.Reset();
        RaiseRunningCopy();
        return false;
    }
    QLocalServer::removeServer(SocketPath());  // left by a copy that was killed
    server_.listen(SocketPath());
    return true;
}

bool SingleInstance::RaiseRunningCopy() const {
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    return socket.waitForConnected(kConnectTimeoutMs);
}

// A socket's path is limited to some 100 bytes, so the folder is named by its descriptor.
QString SingleInstance::SocketPath() const {
    return QString("/proc/self/fd/%1/%2.socket").arg(folder_.Get()).arg(lock_file_.stem().c_str());
}

}  // namespace quorvane::gui
