#pragma once

#include <optional>
#include <string>

#include "console/strategy/nat_strategy.h"

namespace quorvane::console {

// The local or the global object of an assignment.
using NatSide = NatObject NatAssignment::*;

// Why `picked` cannot take the place of `replaced` on that side of an assignment of the list.
std::optional<std::string> CheckPick(CNATStrg& strategy, NatList list, NatSide side, const NatObject& replaced,
                                     const NatObject& picked);

}  // namespace quorvane::console
