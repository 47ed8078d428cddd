#include "protocol/rule_messages.h"

#include "protocol/record_codec.h"

namespace quorvane {
namespace {

constexpr size_t kRulesOffset = ListHead::kSize + sizeof(uint16_t);  // the word between is a temporary rule's lifetime
constexpr size_t kRoomForRules = 4014;
constexpr size_t kUserTextSize = 32;
constexpr size_t kPasswordDataSize = sizeof(AgentAuthRule::password_data);
constexpr size_t kAuthRuleReserved = 60;

template <typename Rule>
std::vector<Bytes> EncodeRules(const StrategyLabel& strategy, std::span<const Rule> rules, RecordEncoder<Rule> encode,
                               uint16_t lifetime_minutes = 0) {
    if (rules.empty()) return {};
    return SplitList(rules, kRoomForRules / Rule::kSize, encode, [&](ByteWriter& out, const ListSpan& span) {
        EncodeListHead(out, {strategy, span});
        out.U16(lifetime_minutes);
    });
}

}  // namespace

std::vector<Bytes> EncodeFilterMessages(const StrategyLabel& strategy, std::span<const AgentRule> rules) {
    return EncodeRules(strategy, rules, EncodeAgentRule);
}

std::optional<ListMessage<AgentRule>> DecodeFilterMessage(ByteView body) {
    auto message = DecodeListMessage(body, kRulesOffset, kMaxFwRules, DecodeAgentRule);
    return message && !message->records.empty() ? std::move(message) : std::nullopt;
}

Bytes EncodeTempRuleMessage(AgentRule rule, uint16_t lifetime_minutes) {
    rule.list_type = RuleListType::Temporary;
    return EncodeRules<AgentRule>({}, {&rule, 1}, EncodeAgentRule, lifetime_minutes).front();
}

std::optional<TempRulesMessage> DecodeTempRulesMessage(ByteView body) {
    auto list = DecodeFilterMessage(body);
    if (!list) return std::nullopt;
    return TempRulesMessage{std::move(*list), ByteReader(body.subspan(ListHead::kSize)).U16()};
}

void EncodeAgentAuthRule(ByteWriter& out, const AgentAuthRule& rule) {
    EncodeAgentRule(out, rule.rule);
    out.Text(rule.user, kUserTextSize).U16(rule.method).U32(rule.update_counter).U32(rule.password_count);
    out.Text(rule.challenge, kUserTextSize).Append(rule.password_data).Zeros(kAuthRuleReserved);
}

std::optional<AgentAuthRule> DecodeAgentAuthRule(ByteReader& in) {
    AgentAuthRule rule{.rule = Field(DecodeAgentRule(in)),
                       .user = in.Text(kUserTextSize),
                       .method = in.U16(),
                       .update_counter = in.U32(),
                       .password_count = in.U32(),
                       .challenge = in.Text(kUserTextSize),
                       .password_data = in.Array<kPasswordDataSize>()};
    in.Skip(kAuthRuleReserved);
    return IfWhole(in, std::move(rule));
}

std::vector<Bytes> EncodeAuthFilterMessages(const StrategyLabel& strategy, std::span<const AgentAuthRule> rules) {
    return EncodeRules(strategy, rules, EncodeAgentAuthRule);
}

std::optional<ListMessage<AgentAuthRule>> DecodeAuthFilterMessage(ByteView body) {
    return DecodeListMessage(body, kRulesOffset, kMaxFwRules, DecodeAgentAuthRule);
}

}  // namespace quorvane
