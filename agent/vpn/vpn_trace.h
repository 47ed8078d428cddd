#pragma once

#include <array>
#include <atomic>
#include <string_view>

#include <fmt/printf.h>

#include "common/trace.h"
#include "platform/clock.h"

namespace quorvane::agent {

// The VPN's debug switches, which the command "-f3" sets.
class VpnTrace {
public:
    enum class Listing { None, Send, Receive };

    std::atomic<bool> associations = false;  // BA
    std::atomic<bool> received = false;      // CI
    std::atomic<bool> sent = false;          // CA
    std::atomic<bool> driver = false;        // TR

    explicit VpnTrace(const Clock& clock) : clock_(clock) {}

    // Shows the settings, after the usage if the arguments are wrong. Gives the listing that they ask for.
    Listing SetDebugPrintFilter(std::string_view arguments);

    template <typename... Arguments>
    void Association(const char* format, const Arguments&... arguments) const {
        if (associations) PrintInfo(fmt::sprintf(format, arguments...));
    }

    // The format takes the frame's length and the time.
    void Frame(bool switched_on, const char* format, size_t length) const {
        if (switched_on) PrintInfo(fmt::sprintf(format, length, clock_.Uptime().count()));
    }

private:
    const Clock& clock_;
    std::array<uint8_t, 4> address_{};  // only shown; commands run one at a time
};

}  // namespace quorvane::agent
