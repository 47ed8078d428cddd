#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace quorvane::console {

inline constexpr char kNotApplicable[] = "N/A";

// In local time: "Sat Jan  2 17:05:09 1999", and that text taken apart as "17:05:09" and "Sat Jan  2  1999".
std::string FullTimeText(std::time_t time);
std::string TimeOfDayText(std::time_t time);
std::string DateText(std::time_t time);

// "ICMP", "TCP" or "UDP", and `otherwise` for any other protocol.
std::string CommonProtocolName(uint16_t protocol, std::string_view otherwise);

}  // namespace quorvane::console
