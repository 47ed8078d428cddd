// Turns a strategy's rules, which name objects, into an agent's, which hold numbers. Whatever cannot be resolved
// refuses the list: a field left at its default would match every frame.

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "console/shell/address_objects.h"
#include "console/shell/group.h"
#include "console/shell/service.h"
#include "console/shell/user.h"
#include "console/strategy/filter.h"
#include "console/strategy/rule_text.h"
#include "console/strategy/vpn_partners.h"

namespace quorvane::console {
namespace {

// One of those that a side of a rule stands for.
struct Member {
    RuleAddresses addresses;
    std::optional<UserCredentials> user = std::nullopt;
};

Refusal Unusable(const ObjectStore& store, ObjectId id, std::string_view role) {
    if (!store.IsObjectIdUsed(id)) return {Result::IdNotInUse, fmt::format("The {} no longer exists.", role)};
    return {Result::BadData, fmt::format("\"{}\" cannot be used as the {}.", store.GetObjectName(id), role)};
}

std::optional<Member> LoadMember(ObjectStore& store, const FilterRule& rule, RuleSide side, ObjectId id) {
    if (const std::unique_ptr<CBaseObject> object = LoadAddressObject(store, id)) {
        AgentRule filled;
        object->FillAgentRule(RuleSide::Source, filled);
        return Member{filled.source};
    }
    // A user has no address before logging in; anywhere else the empty one would stand for all.
    if (side != RuleSide::Source || !rule.Authenticates()) return std::nullopt;
    const std::optional<CUser> user = LoadObject<CUser>(store, id);
    if (!user) return std::nullopt;
    return Member{{.high = rule.access_minutes}, user->GetCredentials()};
}

std::optional<Refusal> ExpandRuleSide(ObjectStore& store, const FilterRule& rule, RuleSide side,
                                      std::vector<Member>& members) {
    const RuleParty& party = side == RuleSide::Source ? rule.source : rule.destination;
    const std::string_view role = side == RuleSide::Source ? "source" : "destination";
    if (party.address) {
        members.push_back({RuleAddresses::Host(*party.address)});
        return std::nullopt;
    }

    std::vector<ObjectId> ids;
    if (const std::optional<CGroup> group = LoadObject<CGroup>(store, party.object); !group) {
        ids.push_back(party.object);
    } else if (const Result result = group->ExpandMembers(ids); result != Result::Ok) {
        return Refusal{result, fmt::format("The group \"{}\" is empty or has lost a member.", group->GetName())};
    }
    for (const ObjectId id : ids) {
        std::optional<Member> member = LoadMember(store, rule, side, id);
        if (!member) return Unusable(store, id, role);
        members.push_back(std::move(*member));
    }
    return std::nullopt;
}

std::optional<Refusal> FillService(ObjectStore& store, const RuleService& service, AgentRule& record) {
    if (service.given) {
        record.protocol = service.given->protocol;
        record.source_ports = RulePorts::Only(service.given->source_port);
        record.destination_ports = RulePorts::Only(service.given->destination_port);
        return std::nullopt;
    }
    const std::optional<CService> object = LoadObject<CService>(store, service.object);
    if (!object) return Refusal{Result::BadData, Unusable(store, service.object, "service").text};
    object->FillAgentRule(RuleSide::Source, record);
    return std::nullopt;
}

RuleEncryption ExpandTunnel(const ObjectStore& store, const RuleTunnel& tunnel) {
    return {.algorithm = tunnel.algorithm,
            .option = tunnel.key_lifetime_minutes,
            .lifetime = tunnel.lifetime_minutes,
            .partner = PartnerAddress(store, tunnel)};
}

// Calls `append(rule, record, source)` for each pair of a source and a destination.
template <typename Append>
std::optional<Refusal> ExpandRule(ObjectStore& store, const FilterRule& rule, const Append& append) {
    std::vector<Member> sources;
    std::vector<Member> destinations;
    AgentRule record;
    if (auto refusal = ExpandRuleSide(store, rule, RuleSide::Source, sources)) return refusal;
    if (auto refusal = ExpandRuleSide(store, rule, RuleSide::Destination, destinations)) return refusal;
    if (auto refusal = FillService(store, rule.service, record)) return refusal;

    record.start_time = RuleTime(rule.time.Start().hour, rule.time.Start().minute);
    record.end_time = RuleTime(rule.time.End().hour, rule.time.End().minute);
    record.days = rule.time.days;
    record.action = rule.action;
    for (const Member& source : sources) {
        for (const Member& destination : destinations) {
            record.source = source.addresses;
            record.destination = destination.addresses;
            append(rule, record, source);
        }
    }
    return std::nullopt;
}

template <typename Selects, typename Append>
std::optional<Refusal> ExpandRules(const CFilter& strategy, const Selects& selects, const Append& append) {
    for (size_t i = 0; i < strategy.Rules().size(); ++i) {
        const FilterRule& rule = strategy.Rules()[i];
        if (!std::invoke(selects, rule)) continue;
        if (const std::optional<Refusal> refusal = ExpandRule(strategy.Store(), rule, append))
            return Refusal{refusal->code, RuleErrorText(i, refusal->text)};
    }
    return std::nullopt;
}

// All zeros: it applies on no day.
constexpr AgentRule kNeverMatches{.source = {},
                                  .destination = {},
                                  .source_ports = RulePorts::Only(0),
                                  .destination_ports = RulePorts::Only(0),
                                  .end_time = 0,
                                  .days = 0,
                                  .answer_rule = 0,
                                  .list_type = RuleListType::Dynamic};

}  // namespace

std::optional<Refusal> CFilter::BuildAgentRules(std::vector<AgentRule>& records) const {
    // An installation begins with this list, so it must not be empty while there are other rules to follow.
    if (!rules_.empty() && std::ranges::none_of(rules_, &FilterRule::IsPlain)) records.push_back(kNeverMatches);
    return ExpandRules(*this, &FilterRule::IsPlain,
                       [&](const FilterRule&, const AgentRule& record, const Member&) { records.push_back(record); });
}

std::optional<Refusal> CFilter::BuildAuthRules(std::vector<AgentAuthRule>& records) const {
    const auto append = [&](const FilterRule&, const AgentRule& record, const Member& source) {
        AgentAuthRule& entry = records.emplace_back();
        entry.rule = record;
        if (!source.user) return;
        entry.user = source.user->user_name;
        entry.method = source.user->method;
        entry.update_counter = source.user->update_counter;
        if (entry.method != UserCredentials::kMd5Method) return;
        entry.password_count = source.user->password_count;
        entry.challenge = source.user->challenge;
        entry.password_data = source.user->password;
    };
    return ExpandRules(*this, &FilterRule::Authenticates, append);
}

std::optional<Refusal> CFilter::BuildComplexAgentRules(std::vector<AgentCryptRule>& records) const {
    const auto append = [&](const FilterRule& rule, const AgentRule& record, const Member&) {
        records.push_back({record, rule.Encrypts() ? ExpandTunnel(Store(), rule.tunnel) : RuleEncryption{}});
    };
    return ExpandRules(*this, std::not_fn(&FilterRule::Authenticates), append);
}

}  // namespace quorvane::console
