#pragma once

#include <regex>

#include <fmt/format.h>

#include "platform/address.h"
#include "tests/support/lab/host.h"

// What the benchmarks measure between two lab hosts.
namespace quorvane::test {

inline double NumberIn(const std::string& text, const char* pattern) {
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? std::stod(match[1]) : 0;
}

// One TCP stream for three seconds. The options are iperf3's.
inline double StreamMegabits(const Host& client, const Host& server, uint32_t address, std::string_view options = {}) {
    const Job listener = server.Start("exec iperf3 --server --forceflush");
    if (!listener.WaitForOutput("listening")) return 0;
    const std::string report = client.Must(fmt::format("iperf3 -c {} -t 3 -f m {}", hostadtoa(address), options));
    return NumberIn(report, R"(([0-9.]+) Mbits/sec +receiver)");
}

inline double PingMilliseconds(const Host& from, uint32_t address) {
    return NumberIn(from.Must("ping -qc 200 -i 0.002 " + hostadtoa(address)), "= [0-9.]+/([0-9.]+)/");
}

}  // namespace quorvane::test
