#include "console/strategy/rule_text.h"

#include <iterator>

#include <fmt/format.h>

#include "console/shell/code_names.h"
#include "platform/address.h"
#include "protocol/ip.h"

namespace quorvane::console {
namespace {

constexpr std::string_view kColumnNames[kRuleColumns] = {"Rule#",    "Source", "Destination", "Service",
                                                         "Apply at", "Action", "Comments"};

// In the order of the bits. Authentication shows in the icon alone.
constexpr std::string_view kActionWords[] = {"Pass", "Reject", "Ignore", "Alert", "Log", "", "", "Encrypt"};

std::string PartyText(const ObjectStore& store, const RuleParty& party) {
    return party.address ? hostadtoa(*party.address) : store.GetObjectName(party.object);
}

std::string ServiceText(const ObjectStore& store, const RuleService& service) {
    if (!service.given) return store.GetObjectName(service.object);
    const auto [protocol, source_port, destination_port] = *service.given;
    const bool has_ports = protocol == kProtocolTcp || protocol == kProtocolUdp;
    const std::string name = has_ports ? std::string(GetProtocolName(protocol)) : fmt::format("Protocol {}", protocol);
    return fmt::format("{} {} > {}", name, source_port, destination_port);
}

// The word of each bit that is set, each followed by a blank: "Pass Alert Log ".
std::string GetActionText(uint16_t action) {
    std::string text;
    for (size_t bit = 0; bit < std::size(kActionWords); ++bit)
        if (action >> bit & 1) text.append(kActionWords[bit]).push_back(' ');
    return text;
}

}  // namespace

std::string_view GetColumnName(RuleColumn column) {
    return kColumnNames[static_cast<size_t>(column)];
}

std::string GetCellText(const ObjectStore& store, const FilterRule& rule, size_t index, RuleColumn column) {
    switch (column) {
        case RuleColumn::Number: return std::to_string(index + 1);
        case RuleColumn::Source: return PartyText(store, rule.source);
        case RuleColumn::Destination: return PartyText(store, rule.destination);
        case RuleColumn::Service: return ServiceText(store, rule.service);
        case RuleColumn::Time: return GetTimeText(rule.time);
        case RuleColumn::Action: return GetActionText(rule.action);
        case RuleColumn::Comment: return rule.comment;
    }
    return {};
}

std::string RuleErrorText(size_t index, std::string_view fault) {
    return fmt::format("Error in rule {}. {}", index + 1, fault);
}

}  // namespace quorvane::console
