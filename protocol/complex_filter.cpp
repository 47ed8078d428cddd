#include "protocol/complex_filter.h"

#include "protocol/envelope.h"
#include "protocol/record_codec.h"

namespace quorvane {
namespace {

constexpr uint8_t kPlainRuleItem = 1;
constexpr uint8_t kCryptRuleItem = 2;
constexpr size_t kItemsOffset = 96;
constexpr uint16_t kRefusedRulesSize = 8;

void EncodeCryptRule(ByteWriter& out, const AgentCryptRule& rule) {
    const RuleEncryption& encryption = rule.encryption;
    EncodeAgentRule(out, rule.rule);
    out.U16(0).U16(encryption.option).U16(encryption.lifetime).U16(encryption.algorithm).U32(encryption.partner);
}

std::optional<AgentCryptRule> DecodeRuleItem(const TlvItem& item) {
    if (item.type != TlvType::String || (item.id != kPlainRuleItem && item.id != kCryptRuleItem)) return std::nullopt;
    ByteReader in(item.value);
    AgentCryptRule rule{.rule = Field(DecodeAgentRule(in))};
    if (item.id == kCryptRuleItem) {
        in.Skip(sizeof(uint16_t));
        rule.encryption.option = in.U16();
        rule.encryption.lifetime = in.U16();
        rule.encryption.algorithm = in.U16();
        rule.encryption.partner = in.U32();
    }
    return in.AtEnd() ? IfWhole(in, rule) : std::nullopt;
}

}  // namespace

std::optional<Bytes> EncodeRuleItems(TlvCode code, std::span<const AgentCryptRule> rules) {
    TlvWriter items;
    for (const AgentCryptRule& rule : rules) {
        if (rule.rule.action & kActionEncrypt) {
            items.String(kCryptRuleItem, Encoded(EncodeCryptRule, rule));
        } else {
            items.String(kPlainRuleItem, Encoded(EncodeAgentRule, rule.rule));
        }
    }
    return items.TlvPutHeader(code);
}

std::optional<std::vector<AgentCryptRule>> DecodeRuleItems(ByteView message) {
    ByteReader in(message);
    const std::optional<TlvCode> code = TlvGetHeader(in);
    if (code != TlvCode::ComplexStrategy && code != TlvCode::ConvertedStrategy) return std::nullopt;
    std::vector<AgentCryptRule> rules;
    while (!in.AtEnd()) {
        const std::optional<TlvItem> item = TlvGetElement(in);
        const std::optional<AgentCryptRule> rule = item ? DecodeRuleItem(*item) : std::nullopt;
        if (!rule) return std::nullopt;
        rules.push_back(*rule);
    }
    return rules;
}

std::optional<Bytes> EncodeComplexFilterMessage(const StrategyLabel& strategy, std::span<const AgentCryptRule> rules) {
    const std::optional<Bytes> items = EncodeRuleItems(TlvCode::ComplexStrategy, rules);
    if (!items || kItemsOffset + items->size() > kMaxLargeBodySize) return std::nullopt;
    const auto total = static_cast<uint16_t>(rules.size());
    ByteWriter out;
    EncodeListHead(out, {strategy, {total, 0, static_cast<uint16_t>(total - 1)}});
    return out.PadTo(kItemsOffset).Append(*items).Take();
}

std::optional<ListMessage<AgentCryptRule>> DecodeComplexFilterMessage(ByteView body) {
    const std::optional<ListHead> head = Decoded(DecodeListHead, body);
    if (!head || body.size() < kItemsOffset) return std::nullopt;
    auto rules = DecodeRuleItems(body.subspan(kItemsOffset));
    if (!rules) return std::nullopt;
    return ListMessage<AgentCryptRule>{*head, std::move(*rules)};
}

Bytes EncodeRefusedRules(const RefusedRules& refused) {
    return ByteWriter().U16(kRefusedRulesSize).U16(refused.count).U32(refused.algorithms).Take();
}

std::optional<RefusedRules> DecodeRefusedRules(ByteView body) {
    ByteReader in(body);
    in.Skip(sizeof(kRefusedRulesSize));
    return IfWhole(in, RefusedRules{in.U16(), in.U32()});
}

}  // namespace quorvane
