#pragma once

#include <optional>
#include <vector>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

namespace quorvane {

// Bits of a rule's action word. The driver acts on pass and encrypt; the others are for the agent.
constexpr uint16_t kActionPass = 0x01;
constexpr uint16_t kActionReject = 0x02;
constexpr uint16_t kActionIgnore = 0x04;
constexpr uint16_t kActionAlert = 0x08;
constexpr uint16_t kActionLog = 0x10;
constexpr uint16_t kActionAuthenticate = 0x40;
constexpr uint16_t kActionEncrypt = 0x80;

constexpr size_t kMaxFwRules = 2000;  // of all three lists together
constexpr uint16_t kEveryDay = 0x7F;  // bit d is weekday d, 0 is Sunday

constexpr uint16_t RuleTime(unsigned hour, unsigned minute) {
    return static_cast<uint16_t>(hour * 256 + minute);
}

enum class RuleListType : uint16_t { Dynamic = 0, Temporary = 1, Strategy = 2 };

// The addresses a with low <= (a & mask) <= high; by default all.
struct RuleAddresses {
    uint32_t mask = 0;
    uint32_t low = 0;
    uint32_t high = 0;

    static constexpr RuleAddresses Range(uint32_t first, uint32_t last) { return {0xFFFFFFFF, first, last}; }
    static constexpr RuleAddresses Host(uint32_t address) { return Range(address, address); }
    static constexpr RuleAddresses Network(uint32_t address, uint32_t netmask) { return {netmask, address, address}; }

    bool Contains(uint32_t address) const { return low <= (address & mask) && (address & mask) <= high; }
    bool operator==(const RuleAddresses&) const = default;
};

// By default all ports.
struct RulePorts {
    uint16_t low = 0;
    uint16_t high = 0xFFFF;

    static constexpr RulePorts Only(uint16_t port) { return {port, port}; }

    bool Contains(uint16_t port) const { return low <= port && port <= high; }
    bool operator==(const RulePorts&) const = default;
};

// A firewall rule as the console sends it. The defaults match every frame at any time.
struct AgentRule {
    static constexpr size_t kSize = 46;
    RuleAddresses source;
    RuleAddresses destination;
    uint16_t protocol = 0;  // 0 is any
    RulePorts source_ports;
    RulePorts destination_ports;
    uint16_t start_time = RuleTime(0, 0);
    uint16_t end_time = RuleTime(23, 59);
    uint16_t action = 0;
    uint16_t days = kEveryDay;
    uint16_t answer_rule = 1;  // nonzero: a passed frame opens the way back
    RuleListType list_type = RuleListType::Strategy;

    bool operator==(const AgentRule&) const = default;
};
void EncodeAgentRule(ByteWriter& out, const AgentRule& rule);
std::optional<AgentRule> DecodeAgentRule(ByteReader& in);

// What an encrypt rule hands to the VPN with every datagram it diverts.
struct RuleEncryption {
    uint16_t algorithm = 0;
    uint16_t option = 0;    // carried along for the agent
    uint16_t lifetime = 0;  // of the security association, in minutes
    uint32_t partner = 0;

    bool operator==(const RuleEncryption&) const = default;
};

// A rule as the agent hands it to the driver.
struct FwRuleRecord {
    static constexpr size_t kSize = 56;
    AgentRule rule;
    RuleEncryption encryption;

    bool operator==(const FwRuleRecord&) const = default;
};
void EncodeFwRuleRecord(ByteWriter& out, const FwRuleRecord& record);
std::optional<FwRuleRecord> DecodeFwRuleRecord(ByteReader& in);

// A rule of the driver's table, as it is read back.
struct FwRuleImage {
    static constexpr size_t kSize = 68;
    FwRuleRecord record;
    uint32_t hits = 0;
    bool matched_last_time = false;
    uint16_t idle_ticks = 0;
    uint16_t id = 0;
};

constexpr size_t kFwRuleTableSize = 2 + kMaxFwRules * FwRuleImage::kSize;
void EncodeFwRuleTable(ByteWriter& out, const std::vector<FwRuleImage>& rules);
std::optional<std::vector<FwRuleImage>> DecodeFwRuleTable(ByteReader& in);

}  // namespace quorvane
