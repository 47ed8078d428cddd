#pragma once

#include "platform/clock.h"
#include "platform/unique_fd.h"

namespace quorvane {

// A flag that threads can sleep on, alone or beside a socket: a stop signal, or "there is work".
// It stays set until it is cleared.
class Wakeup {
public:
    Wakeup();

    void Set() const;  // safe in a signal handler
    void Clear() const;
    bool IsSet() const { return Wait(Milliseconds::zero()); }

    // True as soon as it is set; false when the limit has passed.
    bool Wait(Milliseconds limit) const;

    // Readable while set.
    int Fd() const { return fd_.Get(); }

private:
    UniqueFd fd_;
};

enum class IoResult { Done, Closed, TimedOut, Stopped, Failed };

// Done also for a descriptor in error: the read or write that follows tells which. A set `stop` wins.
IoResult WaitReadable(int fd, Milliseconds limit, const Wakeup* stop = nullptr);
IoResult WaitWritable(int fd, Milliseconds limit, const Wakeup* stop = nullptr);

}  // namespace quorvane
