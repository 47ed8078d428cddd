#pragma once

#include <string>
#include <vector>

#include "console/strategy/filter.h"

namespace quorvane::console {

// A line for each network object that a rule names, in the order of first use: its type, its name and its addresses
// or members.
std::vector<std::string> ListUsedObjects(const CFilter& strategy);

}  // namespace quorvane::console
