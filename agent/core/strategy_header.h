#pragma once

#include <optional>
#include <string>

#include "common/facility.h"
#include "platform/clock.h"
#include "protocol/list_message.h"

// The 30 bytes with which every stored strategy begins.
namespace quorvane::agent {

enum class StrategyFormat : uint8_t { RuleList = 1, Nat = 2, Combined = 3 };

struct StrategyHeader {
    StrategyFormat format = StrategyFormat::RuleList;
    StrategyIdentity identity;
};

void EncodeStrategyHeader(ByteWriter& out, const StrategyHeader& header);
std::optional<StrategyHeader> DecodeStrategyHeader(ByteReader& in);

// The header of a rule list or a NAT strategy that is about to be put in force: its name is cut to eight characters,
// and it counts as installed now. A rule list's header is followed by the number of its rules.
struct StoredHeader {
    StrategyIdentity identity;
    uint16_t rule_count = 0;
};

std::optional<StoredHeader> ReadStrategyHeader(ByteReader& in, StrategyFormat format, const Clock& clock);

// What the agent calls a strategy that arrives now: the first eight characters of its name, in upper case.
StrategyIdentity IdentityOnArrival(const StrategyLabel& label, const Clock& clock);

// Says at the start that a facility's saved strategy is in force again.
void PrintActivated(Facility facility);

}  // namespace quorvane::agent
