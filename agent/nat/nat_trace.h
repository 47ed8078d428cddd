#pragma once

#include <string>

#include "protocol/nat_event.h"

namespace quorvane::agent {

// Which of the driver's NAT events the debug trace shows. No flag set means any.
struct alignas(uint16_t) NatDebugFilter {  // aligned, so that it can be atomic without a lock
    uint8_t protocols = 0;                 // kNatCode...
    uint8_t kinds = 0;                     // NatKind

    bool Passes(const NatEventRecord& record) const {
        return (kinds == 0 || (kinds & static_cast<uint8_t>(record.kind))) &&
               (protocols == 0 || (protocols & record.protocol_code));
    }
};

std::string NatEventLine(const NatEventRecord& record);

}  // namespace quorvane::agent
