#pragma once

#include <ctime>

#include "platform/address.h"
#include "protocol/alert_record.h"
#include "protocol/fw_rule.h"
#include "protocol/ip.h"
#include "protocol/log_record.h"
#include "tests/support/scratch.h"

// A refused telnet connection, as an alert and as a log record of any kind.
namespace quorvane::test {

inline constexpr char kLongAgentName[] = "gateway-twenty-chars";
inline constexpr uint32_t kIntruder = Ipv4(192, 168, 1, 5);
inline constexpr uint32_t kTarget = Ipv4(10, 0, 0, 1);
inline constexpr uint32_t kManager = Ipv4(10, 0, 0, 9);
inline constexpr uint32_t kRecordTime = 915296709;  // Sat Jan  2 17:05:09 1999 UTC

inline AlertRecord TelnetAlert(AlertId id = AlertId::RuleNotification, uint16_t action = kActionReject | kActionAlert) {
    return {kIntruder, kTarget, kProtocolTcp, action, id, 1045, 23, "anna", "", 0, kRecordTime};
}

inline LogRecord TelnetLog(LogId id, AlertId alert = AlertId::None) {
    return {.time = kRecordTime,
            .id = id,
            .source = kIntruder,
            .source_port = 1045,
            .destination = kTarget,
            .destination_port = 23,
            .protocol = kProtocolTcp,
            .action = kActionReject,
            .misc = static_cast<uint16_t>(alert),
            .manager = kManager,
            .name = "anna"};
}

// Times are shown in the local zone; for as long as this lives, that is UTC.
class InUtc {
public:
    InUtc() { tzset(); }

private:
    ScopedEnv zone_{"TZ", "UTC0"};
};

}  // namespace quorvane::test
