#include "console/agentlink/temp_rule.h"

#include <algorithm>

#include "console/shell/address_objects.h"
#include "console/shell/service.h"
#include "protocol/ip.h"
#include "protocol/rule_messages.h"

namespace quorvane::console {

std::optional<RuleAddresses> TempRuleAddresses(ObjectStore& store, ObjectId chosen, uint32_t preset) {
    if (chosen == kNoObject) return preset != 0 ? std::optional(RuleAddresses::Host(preset)) : std::nullopt;
    const auto object = LoadAddressObject(store, chosen);
    if (!object) return std::nullopt;
    const AddressRange range = object->GetAddressRange();
    return RuleAddresses::Range(range.first, range.last);
}

std::optional<ServiceMatch> TempRuleService(ObjectStore& store, ObjectId chosen, const CommandPreset& preset) {
    if (chosen == kNoObject) {
        if (preset.protocol == kProtocolAny) return std::nullopt;
        // Of the two ports of a conversation, the lower is taken for the server's.
        return ServiceMatch{
            .protocol = preset.protocol,
            .destination_ports = RulePorts::Only(std::min(preset.source_port, preset.destination_port))};
    }
    const auto service = LoadObject<CService>(store, chosen);
    if (!service) return std::nullopt;
    AgentRule rule;
    service->FillAgentRule(RuleSide::Destination, rule);
    return ServiceMatch{rule.protocol, rule.source_ports, rule.destination_ports};
}

Command BuildTempRuleMsg(const TempRuleRecord& record) {
    const AgentRule rule{.source = record.source,
                         .destination = record.destination,
                         .protocol = record.service.protocol,
                         .source_ports = record.service.source_ports,
                         .destination_ports = record.service.destination_ports,
                         .action = record.action};
    return {{Request::LoadTempRules, {EncodeTempRuleMessage(rule, record.minutes)}}};
}

Command BuildUserSuspension(uint32_t host, uint16_t minutes) {
    constexpr auto kAnyHost = RuleAddresses::Range(1, kAllOnesAddress - 1);
    return BuildTempRuleMsg({.source = RuleAddresses::Host(host), .destination = kAnyHost, .minutes = minutes});
}

Command BuildConnectionSuspension(uint32_t host, uint32_t peer, uint16_t minutes) {
    const auto one_way = [minutes](uint32_t from, uint32_t to) {
        return BuildTempRuleMsg(
                   {.source = RuleAddresses::Host(from), .destination = RuleAddresses::Host(to), .minutes = minutes})
            .front();
    };
    return {one_way(host, peer), one_way(peer, host)};
}

}  // namespace quorvane::console
