#include "console/strategy/wizard/wizard_answers.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "console/shell/address_objects.h"
#include "console/strategy/strategy_base.h"
#include "platform/address.h"
#include "platform/text.h"

namespace quorvane::console {
namespace {

constexpr size_t kShortestNetworkText = 4;
constexpr size_t kShortestServerText = 2;

IpNetwork MakeNetworkAddress(uint32_t address) {
    return {address & ClassMask(address), ClassMask(address)};
}

bool IsInNetwork(const std::vector<IpNetwork>& networks, uint32_t address) {
    return std::ranges::any_of(networks, [address](const IpNetwork& network) { return network.Contains(address); });
}

}  // namespace

std::optional<uint32_t> ParseIpAddressText(std::string_view text) {
    const std::vector<std::string_view> parts = Split(text, '.');
    std::array<uint8_t, 4> octets{};
    if (parts.size() != octets.size()) return std::nullopt;
    for (size_t i = 0; i < octets.size(); ++i) {
        const auto [end, error] = std::from_chars(parts[i].begin(), parts[i].end(), octets[i]);
        if (error != std::errc() || end != parts[i].end()) return std::nullopt;
    }
    return std::apply(Ipv4, octets);
}

std::optional<std::string> WizardAnswers::AddNetwork(std::string_view text) {
    if (text.size() < kShortestNetworkText) return std::string(kNoNetworkText);
    const std::optional<uint32_t> address = ParseIpAddressText(text);
    if (!address) return LoadErrorString(Result::InvalidAddress);
    if (networks.size() == kMaxNetworks) return "Only 2 networks are allowed in the Wizard";
    if (IsInNetwork(networks, *address)) return "Duplicate IP address";
    networks.push_back(MakeNetworkAddress(*address));
    std::ranges::sort(networks, {}, [](const IpNetwork& network) { return hostadtoa(network.address); });
    return std::nullopt;
}

bool WizardAnswers::AllowsAnyServer() const {
    return std::ranges::any_of(servers, &PublicServer::allowed);
}

std::optional<std::string> WizardAnswers::CheckAddress(const PublicServer& server) const {
    if (server.address.size() < kShortestServerText)
        return fmt::format("Please specify the IP address of your {}", server.kind->noun);
    const std::optional<uint32_t> address = ParseIpAddressText(server.address);
    if (!address) return LoadErrorString(Result::InvalidAddress);
    if (IsInNetwork(networks, *address)) return std::nullopt;
    return fmt::format("The IP address specified for your {} does not belong to your network. Please check it again.",
                       server.kind->noun);
}

std::optional<std::string> WizardAnswers::CheckName(ObjectStore& store, const PublicServer& server) const {
    CHost host(store);
    host.SetName(server.name);
    if (const auto refusal = host.CheckName(); refusal && refusal->code != Result::NameExists) return refusal->text;

    // One host object cannot stand for two addresses.
    for (const PublicServer* other = servers.data(); other != &server; ++other) {
        if (other->allowed && EqualIgnoringCase(other->name, server.name) &&
            ParseIpAddressText(other->address) != ParseIpAddressText(server.address))
            return "Servers with different IP addresses need different object names.";
    }
    return std::nullopt;
}

std::string ProposeStrategyName(const ObjectStore& store, std::string candidate) {
    constexpr std::string_view kStem = "Strateg";
    for (int number = 2; store.FindObjectByName(candidate, ObjectType::Filter) != kNoObject; ++number) {
        const std::string digits = std::to_string(number);
        candidate = std::string(kStem.substr(0, StrategyBase::kMaxName - digits.size())) + digits;
    }
    return candidate;
}

}  // namespace quorvane::console
