#include "agent/firewall/strategy_files.h"

namespace quorvane::agent {

Bytes EncodeRuleListFile(const StrategyIdentity& identity, std::span<const AgentRule> rules) {
    ByteWriter out;
    EncodeStrategyHeader(out, {StrategyFormat::RuleList, identity});
    out.U16(static_cast<uint16_t>(rules.size()));
    for (const AgentRule& rule : rules) EncodeAgentRule(out, rule);
    return out.Take();
}

std::optional<StoredStrategy> DecodeRuleListFile(ByteView file, const Clock& clock) {
    ByteReader in(file);
    const std::optional<StoredHeader> header = ReadStrategyHeader(in, StrategyFormat::RuleList, clock);
    const auto rules = header ? DecodeRecords(in, header->rule_count, DecodeAgentRule) : std::nullopt;
    if (!rules) return std::nullopt;
    StoredStrategy strategy{.header = {StrategyFormat::RuleList, header->identity}};
    for (const AgentRule& rule : *rules) strategy.rules.push_back({rule});
    return strategy;
}

std::optional<Bytes> EncodeStrategyFile(const StoredStrategy& strategy) {
    const bool converted = strategy.header.format == StrategyFormat::RuleList;
    const auto items =
        EncodeRuleItems(converted ? TlvCode::ConvertedStrategy : TlvCode::ComplexStrategy, strategy.rules);
    if (!items) return std::nullopt;
    ByteWriter out;
    EncodeStrategyHeader(out, strategy.header);
    out.U16(static_cast<uint16_t>(strategy.rules.size())).U16(static_cast<uint16_t>(items->size()));
    return out.Append(*items).Take();
}

std::optional<StoredStrategy> DecodeStrategyFile(ByteView file) {
    ByteReader in(file);
    const std::optional<StrategyHeader> header = DecodeStrategyHeader(in);
    if (!header || (header->format != StrategyFormat::Combined && header->format != StrategyFormat::RuleList))
        return std::nullopt;
    in.Skip(sizeof(uint16_t));  // the number of rules, which the items tell as well
    auto rules = DecodeRuleItems(in.Take(in.U16()));
    if (!rules) return std::nullopt;
    return StoredStrategy{*header, std::move(*rules)};
}

}  // namespace quorvane::agent
