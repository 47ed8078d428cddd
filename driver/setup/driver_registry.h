#pragma once

#include <optional>
#include <string>

#include "common/facility.h"

namespace quorvane::driver {

struct DriverConfiguration {
    FacilityMask installed = 0;
    std::string card_number;    // its subkey of NetworkCards
    std::string lower_adapter;  // the device path of the card's binding

    // The card's name in the kernel.
    std::string Interface() const { return lower_adapter.substr(lower_adapter.rfind('\\') + 1); }
};

// Chooses the card to filter and, at the first start, binds TCP/IP to the driver in its place. On failure `problem`
// is a sentence for the administrator.
std::optional<DriverConfiguration> ReadDriverRegistry(std::string& problem);

}  // namespace quorvane::driver
