#pragma once

#include <functional>

namespace quorvane {

// While it lives, SIGINT, SIGQUIT and SIGTERM call `stop`, which must be safe in a signal handler, and SIGPIPE is
// ignored. A process has one at a time.
class StopSignals {
public:
    explicit StopSignals(std::function<void()> stop);
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    ~StopSignals();

private:
    std::function<void()> stop_;
};

}  // namespace quorvane
