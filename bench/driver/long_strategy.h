#pragma once

#include "platform/address.h"
#include "tests/support/driver/driver_client.h"

namespace quorvane::test {

// The host that rule `number` of a long strategy drops traffic from. No test traffic comes from one.
constexpr uint32_t BarredHost(int number) {
    return Ipv4(172, 16, 0, 0) + static_cast<uint32_t>(number);
}

// Only the last rule matches, and it passes everything.
inline std::vector<AgentRule> LongStrategy(int length) {
    std::vector<AgentRule> rules;
    for (int number = 1; number < length; ++number) {
        rules.push_back({.source = RuleAddresses::Host(BarredHost(number)), .action = kActionIgnore});
    }
    rules.push_back({.action = kActionPass});
    return rules;
}

inline NatTableImage InsideBehindOneAddress() {
    return {.settings = {.pass_untranslated = 1, .port_substitution = 1},
            .single_ranges = {{Ipv4(10, 0, 0, 2), Ipv4(10, 0, 0, 254), Ipv4(192, 0, 2, 1)}}};
}

}  // namespace quorvane::test
