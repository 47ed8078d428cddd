#pragma once

#include <optional>
#include <vector>

#include "agent/core/agent_state.h"
#include "common/driver_device.h"
#include "protocol/arp_records.h"
#include "protocol/fw_event.h"
#include "protocol/fw_settings.h"
#include "protocol/nat_event.h"
#include "protocol/nat_table.h"

namespace quorvane::agent {

// The driver's control functions as calls. One for a facility that is not in service fails without being sent.
class DriverLink {
public:
    DriverLink(DriverDevice& device, const AgentState& state) : device_(device), state_(state) {}

    std::optional<FwEventBuffer> ReadFwEvents() const;
    bool ClearFwRules() const;
    bool SortFwRules() const;
    std::optional<uint16_t> AddFwRule(const FwRuleRecord& rule) const;  // both give the new rule's id
    std::optional<uint16_t> AddFwTempRule(const FwRuleRecord& rule) const;
    bool RemoveFwTempRule(uint16_t id) const;
    std::optional<std::vector<FwRuleImage>> ReadFwTempRules() const;
    bool ClearFwNetworks() const;
    bool AddFwNetwork(const IpNetwork& network) const;
    bool SetFwParams(const FwParams& params) const;
    bool SetFwProperties(const HalfOpenSettings& settings) const;
    bool SetFwFilterMode(FilterMode mode) const;
    std::optional<FwCounters> GetFwCounters() const;
    bool SetFwCounters(const FwCounters& counters) const;

    std::optional<NatEventBuffer> ReadNatEvents() const;
    bool LoadNatTable(const NatTableImage& image) const;
    bool SetNatAgentPorts(uint16_t tcp_port, uint16_t udp_port) const;
    std::optional<NatCounters> GetNatCounters() const;
    bool SetNatCounters(const NatCounters& counters) const;

    // These are sent whatever is in service.
    void SetIpsecValues(uint32_t address) const;
    bool SetDialupAddress(uint32_t address) const;
    bool SetArpConfig(const ArpDriverConfig& config) const;
    std::optional<ArpFrameLog> ReadArpFrames() const;

private:
    bool Call(Facility facility, uint32_t code, ByteView input = {}, MutableByteView output = {}) const;
    std::optional<uint16_t> CallForRuleId(uint32_t code, ByteView input) const;

    template <typename Record>
    std::optional<Record> Read(Facility facility, uint32_t code, std::optional<Record> (*decode)(ByteReader&),
                               size_t size, ByteView input = {}) const;

    DriverDevice& device_;
    const AgentState& state_;
};

}  // namespace quorvane::agent
