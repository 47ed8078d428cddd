#pragma once

#include <string>

#include "common/facility.h"

namespace quorvane::driver {

// Writes all that the driver needs in the registry in order to filter this card from its next start. It can be
// repeated, also for another card. On failure `problem` is a sentence for the administrator; for a card that does
// not exist or cannot be filtered nothing is written.
[[nodiscard]] bool RegisterDriver(const std::string& card, FacilityMask facilities, std::string& problem);

}  // namespace quorvane::driver
