#pragma once

#include "driver/core/frame.h"
#include "driver/firewall/rule_table.h"

namespace quorvane::driver {

// The first rule that matches an outbound frame may be a plain one although the frame belongs in a tunnel:
//  - an answer rule, which a single forged packet can make, is tried before the whole strategy;
//  - once the answer rule of an enciphered conversation is gone, its answers fall to a later rule;
//  - an ICMP error quotes the datagram that it is about.
// Gives the encrypt rule that decides instead of `plain`, if there is one. `plain` is null for the default action.
RuleEntry* OverridingEncryptRule(RuleTable& rules, const Frame& frame, const RuleEntry* plain, TimeOfDay now);

}  // namespace quorvane::driver
