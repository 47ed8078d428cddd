#pragma once

#include <string>
#include <vector>

#include "console/strategy/filter.h"

namespace quorvane::test {

// A rule that applies at all times.
console::FilterRule Rule(console::ObjectId source, console::ObjectId destination, console::ObjectId service,
                         uint16_t action = kActionPass);

// Gives the new strategy's id, and fails the test if it was not stored.
console::ObjectId AddStrategy(console::ObjectStore& store, const std::string& name,
                              std::vector<console::FilterRule> rules,
                              console::ObjectId properties = console::kNoObject);

// An agent that can be a VPN partner.
console::ObjectId AddPartnerAgent(console::ObjectStore& store, const std::string& name,
                                  const std::string& internet_address, const std::string& vpn_id);

}  // namespace quorvane::test
