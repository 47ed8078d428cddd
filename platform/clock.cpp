#include "platform/clock.h"

#include <algorithm>

namespace quorvane {
namespace {

using std::chrono::steady_clock;

class HostClock : public Clock {
    std::time_t Now() const override { return std::time(nullptr); }
    Milliseconds Uptime() const override {
        return std::chrono::duration_cast<Milliseconds>(steady_clock::now().time_since_epoch());
    }
};

}  // namespace

const Clock& SystemClock() {
    static const HostClock clock;
    return clock;
}

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

Deadline::Deadline(Milliseconds limit) : limited_(limit != kForever), end_(steady_clock::now() + limit) {}

Milliseconds Deadline::Left() const {
    if (!limited_) return kForever;
    return std::max(std::chrono::ceil<Milliseconds>(end_ - steady_clock::now()), Milliseconds::zero());
}

}  // namespace quorvane
