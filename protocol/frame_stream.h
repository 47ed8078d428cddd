#pragma once

#include "platform/bytes.h"
#include "platform/wakeup.h"

namespace quorvane {

// Collects one sealed frame from a stream socket, however it was cut into segments; the limit is for all of it.
// A header that announces more than `largest_body` gives Failed with EMSGSIZE: `frame` then holds that header, and
// the body is left unread.
IoResult ReceiveFrame(int socket, Bytes& frame, size_t largest_body, Milliseconds limit, const Wakeup* stop = nullptr);

}  // namespace quorvane
