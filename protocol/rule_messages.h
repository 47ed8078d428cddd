#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/fw_rule.h"
#include "protocol/list_message.h"

// The requests that carry lists of firewall rules. An empty list gives no message at all. The decoders refuse a
// length that does not fit the indexes and a list of more than kMaxFwRules.
namespace quorvane {

// Request::LoadFwFilter.
std::vector<Bytes> EncodeFilterMessages(const StrategyLabel& strategy, std::span<const AgentRule> rules);
std::optional<ListMessage<AgentRule>> DecodeFilterMessage(ByteView body);

// Request::LoadTempRules. The console sends one rule at a time; the agent takes a list.
Bytes EncodeTempRuleMessage(AgentRule rule, uint16_t lifetime_minutes);

struct TempRulesMessage {
    ListMessage<AgentRule> list;
    uint16_t lifetime_minutes = 0;
};

std::optional<TempRulesMessage> DecodeTempRulesMessage(ByteView body);

// A rule that a user opens by logging in, with what is needed to check the user's password.
struct AgentAuthRule {
    static constexpr size_t kSize = 212;

    AgentRule rule;  // its source is no address range: `source.high` holds the minutes of access
    std::string user;
    uint16_t method = 0;
    uint32_t update_counter = 0;
    uint32_t password_count = 0;
    std::string challenge;
    std::array<uint8_t, 32> password_data{};

    bool operator==(const AgentAuthRule&) const = default;
};

void EncodeAgentAuthRule(ByteWriter& out, const AgentAuthRule& rule);
std::optional<AgentAuthRule> DecodeAgentAuthRule(ByteReader& in);

// Request::LoadAuthFilter.
std::vector<Bytes> EncodeAuthFilterMessages(const StrategyLabel& strategy, std::span<const AgentAuthRule> rules);
std::optional<ListMessage<AgentAuthRule>> DecodeAuthFilterMessage(ByteView body);

}  // namespace quorvane
