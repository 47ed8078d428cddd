#pragma once

#include <string>

#include "console/shell/base_object.h"

namespace quorvane::console {

// The numbers are those of the store.
enum class AgentStatus : uint32_t { Controlling = 0x40000000, Observing = 0x20000000 };

// All that the console remembers of an agent.
struct AgentSettings {
    static constexpr size_t kKeySize = 8;
    static constexpr size_t kMaxVpnId = 16;

    uint32_t address = 0;
    std::string host_name;         // the name that the address was looked up by; empty if it was typed
    std::string internet_address;  // dotted, as partner agents see it
    std::string vpn_id;
    std::string key;  // seals the control data; at most kKeySize characters, and padded with zeros when used
    AgentStatus status = AgentStatus::Controlling;
    bool automatic_link = true;

    uint16_t polling_interval = 30;  // seconds
    uint16_t reply_timeout = 60;     // seconds
    uint16_t log_entries_before_reading = 7;
    uint16_t max_bandwidth = 64;  // kilobits a second

    // Kept by the agent's window from one run to the next: what was last installed, and since when the agent counts.
    ObjectId firewall_strategy = kNoObject;
    ObjectId nat_strategy = kNoObject;
    ObjectId properties = kNoObject;
    uint32_t firewall_counters_time = 0;
    uint32_t nat_counters_time = 0;

    bool operator==(const AgentSettings&) const = default;
};

// The console's description of one agent.
class CAgent : public CBaseObject {
public:
    static constexpr uint16_t kDefaultLogCapacity = 2000;

    // A new agent has the default key.
    explicit CAgent(ObjectStore& store);

    AgentSettings& Settings() { return settings_; }
    const AgentSettings& Settings() const { return settings_; }
    AgentStatus GetAgentStatus() const { return settings_.status; }
    bool UsesDefaultKey() const;

    // The size of the agent's log, and the share of it that fills before the console reads it.
    uint16_t GetLogCapacity() const { return log_capacity_; }
    float GetLogFillRatio() const;

    // Reads the agent again after it was changed elsewhere.
    Result ReloadAgent() { return LoadObjectData(GetId()); }

    void FillDataBuffer(ByteWriter& out) const override;
    void DecodDataBuffer(ByteReader& in) override;

protected:
    void OnDataDecoded() override;
    Result OnDataFilled() override;

private:
    // Null unless the agent names a properties object.
    const StrategyObjects* LinkedStrategyObjects() const;

    AgentSettings settings_;
    uint16_t log_capacity_ = kDefaultLogCapacity;
};

}  // namespace quorvane::console
