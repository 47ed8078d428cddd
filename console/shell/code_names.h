#pragma once

#include <cstdint>
#include <string_view>

#include "protocol/alert_record.h"

namespace quorvane::console {

// "TCP", "ICMP" and so on; "Other" for a protocol without a name.
std::string_view GetProtocolName(uint16_t protocol);

// Why an alert was raised; empty for an unknown cause. The texts for a user's log-in and log-off hold a "%s".
std::string_view GetAlertCauseText(AlertId cause);

}  // namespace quorvane::console
