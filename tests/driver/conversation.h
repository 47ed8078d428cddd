#pragma once

#include <gmock/gmock.h>

#include "tests/support/driver/local_driver.h"

namespace quorvane::test {

constexpr uint32_t kInside = Ipv4(10, 0, 0, 5), kNeighbour = Ipv4(10, 0, 0, 6);
constexpr uint32_t kGateway = Ipv4(192, 0, 2, 1), kOutside = Ipv4(192, 0, 2, 9);
constexpr Endpoint kClient{kInside, 1030}, kServer{kOutside, 80};

constexpr AgentRule kPassAll{.action = kActionPass, .answer_rule = 0};
constexpr AgentRule kInsideToAnywhere{.source = RuleAddresses::Network(Ipv4(10, 0, 0, 0), 0xFFFFFF00),
                                      .action = kActionPass};

// A frame, and the frames that must leave the driver for it.
struct Step {
    bool outbound;
    Bytes frame;
    Frames result;

    Step Passes() const { return Becomes(frame); }
    Step IsDropped() const { return *this; }
    Step Becomes(const Bytes& other) const { return Yields({other}); }
    Step Yields(const Frames& frames) const { return {outbound, frame, frames}; }
};

inline Step In(Bytes frame) {
    return {false, std::move(frame)};
}

inline Step Out(Bytes frame) {
    return {true, std::move(frame)};
}

inline void Expect(LocalDriver& driver, const std::vector<Step>& steps, int line = __builtin_LINE()) {
    for (const Step& step : steps) {
        EXPECT_EQ(step.outbound ? driver.Out(step.frame) : driver.In(step.frame), step.result)
            << "step " << &step - steps.data() + 1 << " of the conversation at line " << line;
    }
}

}  // namespace quorvane::test
