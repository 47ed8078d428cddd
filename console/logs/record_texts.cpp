#include "console/logs/record_texts.h"

#include <fmt/chrono.h>

#include "console/logs/record_kinds.h"
#include "console/shell/code_names.h"
#include "platform/clock.h"
#include "protocol/ip.h"

namespace quorvane::console {

std::string FullTimeText(std::time_t time) {
    return fmt::format("{:%a %b %e %H:%M:%S %Y}", LocalTime(time));
}
std::string TimeOfDayText(std::time_t time) {
    return fmt::format("{:%H:%M:%S}", LocalTime(time));
}
std::string DateText(std::time_t time) {
    return fmt::format("{:%a %b %e  %Y}", LocalTime(time));
}

std::string CommonProtocolName(uint16_t protocol, std::string_view otherwise) {
    const bool common = IsAnyOf(protocol, {kProtocolIcmp, kProtocolTcp, kProtocolUdp});
    return std::string(common ? GetProtocolName(protocol) : otherwise);
}

}  // namespace quorvane::console
