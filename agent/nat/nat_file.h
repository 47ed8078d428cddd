#pragma once

#include <optional>
#include <string_view>

#include "agent/core/strategy_header.h"
#include "protocol/nat_table.h"

// Every NAT strategy that was ever installed lies in a file of its own, "<NAME>.nat".
namespace quorvane::agent {

struct NatStrategy {
    StrategyIdentity identity;
    NatTableImage image;
};

std::optional<NatStrategy> DecodeNatFile(ByteView file, const Clock& clock);

// Whether a name that came from outside can be made a file's.
bool IsSafeStrategyName(std::string_view name);

std::optional<NatStrategy> ReadNatFile(std::string_view name, const Clock& clock);
bool WriteNatFile(const NatStrategy& strategy);

}  // namespace quorvane::agent
