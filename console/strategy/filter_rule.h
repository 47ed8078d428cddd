#pragma once

#include <optional>
#include <string>

#include "console/shell/object_store.h"
#include "console/strategy/activity_time.h"
#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"
#include "protocol/fw_rule.h"

namespace quorvane::console {

// The source or destination of a rule: a network object or, in rules that came from an older store, an address.
struct RuleParty {
    ObjectId object = kNoObject;
    std::optional<uint32_t> address = std::nullopt;

    bool IsChosen() const { return address || object != kNoObject; }
    bool operator==(const RuleParty&) const = default;
};

struct ExplicitService {
    uint16_t protocol = 0;
    uint16_t source_port = 0;
    uint16_t destination_port = 0;

    bool operator==(const ExplicitService&) const = default;
};

// A service object or, in rules that came from an older store, a protocol and two ports.
struct RuleService {
    ObjectId object = kNoObject;
    std::optional<ExplicitService> given = std::nullopt;

    bool IsChosen() const { return given || object != kNoObject; }
    bool operator==(const RuleService&) const = default;
};

// The security association of an encryption rule, and the agent at its other end.
struct RuleTunnel {
    uint16_t lifetime_minutes = 0;
    uint16_t key_lifetime_minutes = 0;
    uint16_t algorithm = 0;  // 1 is RC2, 2 is RC4
    uint32_t partner_address = 0;
    std::string partner_name;
    std::string partner_vpn_id;

    bool operator==(const RuleTunnel&) const = default;
};

// One line of a firewall strategy. The defaults are those of a rule of which nothing has been chosen.
struct FilterRule {
    static constexpr size_t kSize = 114;  // without the comment, which follows
    static constexpr size_t kMaxComment = 255;
    static constexpr uint32_t kDefaultAccessMinutes = 30;

    RuleParty source;
    RuleParty destination;
    RuleService service;
    ActivityTime time;
    uint16_t action = 0;
    std::string comment;
    uint32_t access_minutes = kDefaultAccessMinutes;  // how long a user stays logged in
    RuleTunnel tunnel;

    bool Authenticates() const { return (action & kActionAuthenticate) != 0; }
    bool Encrypts() const { return (action & kActionEncrypt) != 0; }
    bool IsPlain() const { return !Authenticates() && !Encrypts(); }

    bool operator==(const FilterRule&) const = default;
};

void EncodeFilterRule(ByteWriter& out, const FilterRule& rule);
std::optional<FilterRule> DecodeFilterRule(ByteReader& in);

// The rule that the editor starts from: it passes, all day and every day, what has yet to be chosen.
FilterRule NewRule();

// True for a user and for a group whose first member is one.
bool NamesUsers(ObjectStore& store, const RuleParty& party);

// A rule authenticates exactly when its source names users, and never both authenticates and encrypts.
void FitActionToSource(ObjectStore& store, FilterRule& rule);

// Makes each part that names a deleted object, or one that cannot stand there, not chosen.
void ForgetMissingObjects(const ObjectStore& store, FilterRule& rule);

}  // namespace quorvane::console
