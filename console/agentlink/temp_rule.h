#pragma once

#include <optional>
#include <string>

#include "console/agentlink/command.h"
#include "console/shell/object_store.h"
#include "protocol/fw_rule.h"

// Single rules that an agent holds, ahead of its strategy, for some minutes.
namespace quorvane::console {

// What an alert, a log record or a live connection suggests for a temporary rule. Whatever is 0 is left to be chosen.
struct CommandPreset {
    uint32_t source = 0;
    std::string source_name = {};
    uint32_t destination = 0;
    std::string destination_name = {};
    uint16_t protocol = 0;
    uint16_t source_port = 0;
    uint16_t destination_port = 0;
    std::string service = {};
};

struct ServiceMatch {
    uint16_t protocol = 0;
    RulePorts source_ports = {};
    RulePorts destination_ports = {};
};

// The defaults stand for everything.
struct TempRuleRecord {
    static constexpr uint32_t kMaxMinutes = 31 * 24 * 60;

    RuleAddresses source = {};
    RuleAddresses destination = {};
    ServiceMatch service = {};
    uint16_t action = kActionIgnore;
    uint16_t minutes = 0;
};

// A chosen object if there is one, else what the preset gives. Nothing when that is 0 too, and for an object that
// cannot stand there: a group, a user, or one that is gone.
std::optional<RuleAddresses> TempRuleAddresses(ObjectStore& store, ObjectId chosen, uint32_t preset);
std::optional<ServiceMatch> TempRuleService(ObjectStore& store, ObjectId chosen, const CommandPreset& preset);

Command BuildTempRuleMsg(const TempRuleRecord& record);

// The agent is to ignore all that a host sends, or all that passes between two hosts.
Command BuildUserSuspension(uint32_t host, uint16_t minutes);
Command BuildConnectionSuspension(uint32_t host, uint32_t peer, uint16_t minutes);

}  // namespace quorvane::console
