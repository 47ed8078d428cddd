#pragma once

#include "platform/unique_fd.h"

namespace quorvane {

// Tells that an interface, an IPv4 address or an IPv4 route has changed, but not which.
class NetworkWatch {
public:
    // Throws NetError.
    NetworkWatch();

    // Readable from a change until Clear.
    int Fd() const { return socket_.Get(); }
    void Clear() const;

private:
    UniqueFd socket_;
};

}  // namespace quorvane
