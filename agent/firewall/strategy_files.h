#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "agent/core/strategy_header.h"
#include "protocol/complex_filter.h"

namespace quorvane::agent {

// A strategy arrives as one of the first two and is kept, once activated, as the third.
constexpr std::string_view kPendingRuleListFile = "FWOLD.flt";
constexpr std::string_view kPendingStrategyFile = "MXFilt.f$c";
constexpr std::string_view kStrategyFile = "MXFilt.flc";

// The VPN's partner list becomes valid together with the strategy.
constexpr std::string_view kPendingCryptPropertiesFile = "CRProp.f$c";
constexpr std::string_view kCryptPropertiesFile = "CRProp.flc";

struct StoredStrategy {
    StrategyHeader header;
    std::vector<AgentCryptRule> rules;
};

Bytes EncodeRuleListFile(const StrategyIdentity& identity, std::span<const AgentRule> rules);
std::optional<StoredStrategy> DecodeRuleListFile(ByteView file, const Clock& clock);

// None for more rules than the format has room for.
std::optional<Bytes> EncodeStrategyFile(const StoredStrategy& strategy);
std::optional<StoredStrategy> DecodeStrategyFile(ByteView file);

}  // namespace quorvane::agent
