#include "platform/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace quorvane {

void UniqueFd::Reset(int fd) {
    const int reason = errno;
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    errno = reason;
}

}  // namespace quorvane
