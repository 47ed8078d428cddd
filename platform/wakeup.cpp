#include "platform/wakeup.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

namespace quorvane {
namespace {

IoResult WaitFor(int fd, short events, Milliseconds limit, const Wakeup* stop) {
    const Deadline deadline(limit);
    pollfd watched[] = {{.fd = fd, .events = events}, {.fd = stop != nullptr ? stop->Fd() : -1, .events = POLLIN}};
    const int ready = TEMP_FAILURE_RETRY(poll(watched, 2, std::min<int64_t>(deadline.Left().count(), INT_MAX)));
    if (ready < 0) return IoResult::Failed;
    if (ready == 0) {
        errno = ETIMEDOUT;
        return IoResult::TimedOut;
    }
    if (watched[1].revents == 0) return IoResult::Done;
    errno = ECANCELED;
    return IoResult::Stopped;
}

}  // namespace

Wakeup::Wakeup() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!fd_) throw std::system_error(errno, std::generic_category(), "eventfd");
}

void Wakeup::Set() const {
    eventfd_write(Fd(), 1);
}

void Wakeup::Clear() const {
    eventfd_t ignored = 0;
    eventfd_read(Fd(), &ignored);
}

bool Wakeup::Wait(Milliseconds limit) const {
    return WaitReadable(Fd(), limit) == IoResult::Done;
}

IoResult WaitReadable(int fd, Milliseconds limit, const Wakeup* stop) {
    return WaitFor(fd, POLLIN, limit, stop);
}

IoResult WaitWritable(int fd, Milliseconds limit, const Wakeup* stop) {
    return WaitFor(fd, POLLOUT, limit, stop);
}

}  // namespace quorvane
