#include "console/agentlink/strategy_requests.h"

#include <algorithm>

#include <fmt/format.h>

#include "console/shell/agent_keys.h"
#include "console/strategy/filter.h"
#include "console/strategy/filter_properties.h"
#include "console/strategy/nat_strategy.h"
#include "console/strategy/rule_text.h"
#include "console/strategy/vpn_partners.h"
#include "platform/address.h"
#include "protocol/complex_filter.h"
#include "protocol/nat_messages.h"
#include "protocol/property_messages.h"
#include "protocol/rule_messages.h"
#include "protocol/vpn_messages.h"

namespace quorvane::console {
namespace {

// Each builder appends its request to the command, or says why it cannot.
using Failure = std::optional<CommandResult>;

constexpr char kUnreadableStrategy[] = "The strategy cannot be read.";
constexpr char kNoRules[] = "The strategy has no rules.";

CommandResult NotBuilt(std::string reason) {
    return {CommandResult::Kind::NotBuilt, std::move(reason)};
}

CommandResult BadPartners(std::string reason) {
    return {CommandResult::Kind::BadPartners, std::move(reason)};
}

Failure BuildFilterMsgs(const CFilter& strategy, Command& command) {
    std::vector<AgentRule> rules;
    if (const auto refusal = strategy.BuildAgentRules(rules)) return NotBuilt(refusal->text);
    if (rules.empty()) return NotBuilt(kNoRules);
    command.push_back({Request::LoadFwFilter, EncodeFilterMessages(strategy.GetLabel(), rules)});
    return {};
}

Failure BuildComplexFilterMsgs(const CFilter& strategy, Command& command) {
    std::vector<AgentCryptRule> rules;
    if (const auto refusal = strategy.BuildComplexAgentRules(rules)) return NotBuilt(refusal->text);
    if (rules.empty()) return NotBuilt(kNoRules);
    const std::optional<Bytes> body = EncodeComplexFilterMessage(strategy.GetLabel(), rules);
    if (!body) return NotBuilt(fmt::format("{} rules are too many for a strategy with encryption.", rules.size()));
    command.push_back({Request::LoadComplexFilter, {*body}});
    return {};
}

Failure BuildAuthenFilterMsgs(const CFilter& strategy, Command& command) {
    std::vector<AgentAuthRule> rules;
    if (const auto refusal = strategy.BuildAuthRules(rules)) return NotBuilt(refusal->text);
    if (!rules.empty()) {
        command.push_back({Request::LoadAuthFilter, EncodeAuthFilterMessages(strategy.GetLabel(), rules)});
    }
    return {};
}

// 0 for an agent that is not stored or has no such address.
uint32_t InternetAddress(const ObjectStore& store, ObjectId agent) {
    return ParseAddress(ReadAgentInternetIP(store, agent)).value_or(0);
}

VpnPartnerItem GetVpnPartnerItem(const ObjectStore& store, const std::string& name) {
    const ObjectId agent = store.FindObjectByName(name, ObjectType::Agent);
    return {.address = InternetAddress(store, agent), .name = name, .vpn_id = GetAgentEntity(store, agent)};
}

// The agent would take a rule to someone with whom it exchanges no keys, and drop all of its traffic.
Failure CheckTunnelEnds(const CFilter& strategy, const CryptProperties& properties) {
    for (size_t i = 0; i < strategy.Rules().size(); ++i) {
        const FilterRule& rule = strategy.Rules()[i];
        if (!rule.Encrypts()) continue;
        const uint32_t address = PartnerAddress(strategy.Store(), rule.tunnel);
        if (std::ranges::count(properties.partners, address, &VpnPartnerItem::address) == 0) {
            return BadPartners(
                RuleErrorText(i, fmt::format("Agent \"{}\" is no VPN partner.", rule.tunnel.partner_name)));
        }
    }
    return {};
}

Failure BuildCryptPropertyMsgs(const CFilter& strategy, ObjectId agent, Command& command) {
    ObjectStore& store = strategy.Store();
    const auto partners = LoadObject<CVPNPartners>(store, strategy.GetPartnersId());
    if (!partners) return BadPartners("The strategy's VPN partners cannot be read.");

    CryptProperties properties{.vpn_id = GetAgentEntity(store, agent), .address = InternetAddress(store, agent)};
    for (const PartnerEntry& entry : partners->GetPartnerEntries()) {
        if (properties.partners.emplace_back(GetVpnPartnerItem(store, entry.name)).address == 0) {
            return BadPartners(fmt::format("The VPN partner \"{}\" is no agent with an Internet address.", entry.name));
        }
    }
    if (Failure failure = CheckTunnelEnds(strategy, properties)) return failure;
    command.push_back({Request::LoadCryptProperties, {EncodeCryptPropertiesRequest(properties)}});
    return {};
}

bool IsUnknownToOldAgents(const Bytes& body) {
    return PropertyKind{ByteReader(body).U16()} >= PropertyKind::SpoofingNetworks;
}

Failure BuildPropertiesMsgs(const CFilter& strategy, uint16_t agent_version, Command& command) {
    const auto stored = LoadStrategyProperties(strategy.Store(), strategy.GetPropertiesId());
    if (!stored) return NotBuilt("The strategy's properties cannot be read.");
    FirewallProperties properties;
    if (const auto refusal = stored->ExpandNetworks(properties)) return NotBuilt(refusal->text);

    std::vector<Bytes> bodies = EncodePropertyMessages(properties);
    if (agent_version <= kOldAgentVersion) std::erase_if(bodies, IsUnknownToOldAgents);
    command.push_back({Request::LoadFwProperties, std::move(bodies)});
    return {};
}

}  // namespace

BuiltCommand BuildFirewallInstallation(ObjectStore& store, ObjectId strategy, ObjectId agent, uint16_t agent_version) {
    const auto filter = LoadObject<CFilter>(store, strategy);
    if (!filter) return NotBuilt(kUnreadableStrategy);
    const bool encrypts = filter->FindFirstEncryptRule() != nullptr;
    if (encrypts && agent_version == 0) {
        return CommandResult{CommandResult::Kind::NoEncryption,
                             "The encryption feature is not installed on the agent."};
    }

    Command command;
    Failure failure = encrypts ? BuildComplexFilterMsgs(*filter, command) : BuildFilterMsgs(*filter, command);
    if (!failure) failure = BuildAuthenFilterMsgs(*filter, command);
    if (failure) return *failure;

    const bool authenticates = command.back().code == Request::LoadAuthFilter;
    if (authenticates ? filter->GetPartnersId() != kNoObject : encrypts) {
        failure = BuildCryptPropertyMsgs(*filter, agent, command);
    }
    if (!failure) failure = BuildPropertiesMsgs(*filter, agent_version, command);
    if (failure) return *failure;
    return command;
}

BuiltCommand BuildNatInstallation(ObjectStore& store, ObjectId strategy) {
    const auto nat = LoadObject<CNATStrg>(store, strategy);
    if (!nat) return NotBuilt(kUnreadableStrategy);
    NatEntries entries;
    if (const auto refusal = nat->BuildEntries(entries)) return NotBuilt(refusal->text);

    const StrategyLabel label = nat->GetLabel();
    return Command{{Request::LoadNatMainSettings, {EncodeNatMainMessage({label, entries.settings})}},
                   {Request::LoadNatStatics, EncodeNatStaticsMessages(label, entries.statics)},
                   {Request::LoadNatDynamics, EncodeNatDynamicsMessages(label, entries.dynamics)},
                   {Request::LoadNatOneAddresses, EncodeNatOneAddressMessages(label, entries.one_addresses)}};
}

}  // namespace quorvane::console
