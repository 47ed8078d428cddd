#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/fw_event.h"

namespace quorvane::agent {

// Which of the driver's events the debug trace shows. The flags are explained by the help of "-f1".
struct FwDebugFilter {
    struct Address {
        uint8_t flags = 0;
        uint32_t address = 0;
    };

    uint8_t functions = 0;
    uint8_t common = 0;
    uint8_t protocols = 0;
    Address source;
    Address destination;

    // ":FF.CF.PF.SF.DF[/source][/destination]". False for anything else; what was understood until then stays.
    bool Parse(std::string_view text);

    // The line for the record, if it is to be shown.
    std::optional<std::string> Line(const FwEventRecord& record) const;
};

class EventTrace {
public:
    void SetFwDebugFilter(std::string_view text);
    void TraceFwEvent(const FwEventRecord& record) const;

private:
    mutable std::mutex mutex_;
    FwDebugFilter filter_;
};

}  // namespace quorvane::agent
