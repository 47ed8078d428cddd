#pragma once

#include <optional>
#include <span>
#include <vector>

#include "protocol/fw_rule.h"
#include "protocol/list_message.h"
#include "protocol/tlv.h"

// A strategy in which plain rules and encryption rules stand in one list.
namespace quorvane {

// Travels in 58 bytes when its action has kActionEncrypt, and else as its plain rule alone.
using AgentCryptRule = FwRuleRecord;

constexpr uint16_t kAlgorithmRc2 = 1;
constexpr uint16_t kAlgorithmRc4 = 2;

// The rules as the items of one control message. None when they do not fit into its 65535 bytes.
std::optional<Bytes> EncodeRuleItems(TlvCode code, std::span<const AgentCryptRule> rules);
std::optional<std::vector<AgentCryptRule>> DecodeRuleItems(ByteView message);

// Request::LoadComplexFilter, which is always one large message. None when the rules do not fit.
std::optional<Bytes> EncodeComplexFilterMessage(const StrategyLabel& strategy, std::span<const AgentCryptRule> rules);
std::optional<ListMessage<AgentCryptRule>> DecodeComplexFilterMessage(ByteView body);

// The body of Reply::UnsupportedAlgorithms.
struct RefusedRules {
    uint16_t count = 0;
    uint32_t algorithms = 0;  // bit n - 1 for algorithm n

    bool operator==(const RefusedRules&) const = default;
};

Bytes EncodeRefusedRules(const RefusedRules& refused);
std::optional<RefusedRules> DecodeRefusedRules(ByteView body);

}  // namespace quorvane
