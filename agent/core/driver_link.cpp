#include "agent/core/driver_link.h"

#include <array>

#include "common/trace.h"
#include "protocol/device_control.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {
namespace {

constexpr Facility kFirewall = Facility::Firewall;
constexpr Facility kNat = Facility::Nat;
constexpr Facility kAlways = Facility::Agent;

template <typename Value>
Bytes Word(Value value) {
    return ByteWriter().U16(static_cast<uint16_t>(value)).Take();
}

}  // namespace

bool DriverLink::Call(Facility facility, uint32_t code, ByteView input, MutableByteView output) const {
    if (facility != kAlways && !state_.DriverServes(facility)) return false;
    return device_.NT_DeviceIoControl(code, input, output).has_value();
}

template <typename Record>
std::optional<Record> DriverLink::Read(Facility facility, uint32_t code, std::optional<Record> (*decode)(ByteReader&),
                                       size_t size, ByteView input) const {
    Bytes output(size);
    return Call(facility, code, input, output) ? Decoded(decode, output) : std::nullopt;
}

std::optional<uint16_t> DriverLink::CallForRuleId(uint32_t code, ByteView input) const {
    std::array<uint8_t, sizeof(uint16_t)> id{};
    if (!Call(kFirewall, code, input, id)) return std::nullopt;
    return ByteReader(id).U16();
}

std::optional<FwEventBuffer> DriverLink::ReadFwEvents() const {
    static const Bytes request = FwEventRequest();
    return Read(kFirewall, kIoctlFwReadEvents, DecodeFwEventBuffer, FwEventBuffer::kSize, request);
}

bool DriverLink::ClearFwRules() const {
    return Call(kFirewall, kIoctlFwClearRules);
}

bool DriverLink::SortFwRules() const {
    return Call(kFirewall, kIoctlFwSortRules);
}

std::optional<uint16_t> DriverLink::AddFwRule(const FwRuleRecord& rule) const {
    return CallForRuleId(kIoctlFwAddRule, Encoded(EncodeFwRuleRecord, rule));
}

std::optional<uint16_t> DriverLink::AddFwTempRule(const FwRuleRecord& rule) const {
    const std::optional<uint16_t> id = CallForRuleId(kIoctlFwAddTempRule, Encoded(EncodeFwRuleRecord, rule));
    PrintDebug(Facility::Agent,
               id ? "Temporary rule loaded into driver" : "Temporary rule load error (NT_DeviceIoControl = NULL)");
    return id;
}

bool DriverLink::RemoveFwTempRule(uint16_t id) const {
    return CallForRuleId(kIoctlFwRemoveTempRule, Word(id)).has_value();
}

std::optional<std::vector<FwRuleImage>> DriverLink::ReadFwTempRules() const {
    return Read(kFirewall, kIoctlFwReadTable, DecodeFwRuleTable, kFwRuleTableSize, Word(RuleListType::Temporary));
}

bool DriverLink::ClearFwNetworks() const {
    return Call(kFirewall, kIoctlFwClearNetworks);
}

bool DriverLink::AddFwNetwork(const IpNetwork& network) const {
    return Call(kFirewall, kIoctlFwAddNetwork, Encoded(EncodeIpNetwork, network));
}

bool DriverLink::SetFwParams(const FwParams& params) const {
    return Call(kFirewall, kIoctlFwSetParams, Encoded(EncodeFwParams, params));
}

bool DriverLink::SetFwProperties(const HalfOpenSettings& settings) const {
    return Call(kFirewall, kIoctlFwSetProperties, Encoded(EncodeHalfOpenSettings, settings));
}

bool DriverLink::SetFwFilterMode(FilterMode mode) const {
    return Call(kFirewall, kIoctlFwSetMode, Word(mode));
}

std::optional<FwCounters> DriverLink::GetFwCounters() const {
    return Read(kFirewall, kIoctlFwGetCounters, DecodeFwCounters, FwCounters::kSize);
}

bool DriverLink::SetFwCounters(const FwCounters& counters) const {
    return Call(kFirewall, kIoctlFwSetCounters, Encoded(EncodeFwCounters, counters));
}

std::optional<NatEventBuffer> DriverLink::ReadNatEvents() const {
    static const Bytes request = NatEventRequest();
    return Read(kNat, kIoctlNatReadEvents, DecodeNatEventBuffer, NatEventBuffer::kSize, request);
}

bool DriverLink::LoadNatTable(const NatTableImage& image) const {
    return Call(kNat, kIoctlNatLoadTable, Encoded(EncodeNatTableImage, image));
}

bool DriverLink::SetNatAgentPorts(uint16_t tcp_port, uint16_t udp_port) const {
    return Call(kNat, kIoctlNatSetAgentPorts,
                Encoded(EncodeNatAgentPorts, {.tcp_port = tcp_port, .udp_port = udp_port}));
}

std::optional<NatCounters> DriverLink::GetNatCounters() const {
    return Read(kNat, kIoctlNatGetCounters, DecodeNatCounters, NatCounters::kSize);
}

bool DriverLink::SetNatCounters(const NatCounters& counters) const {
    return Call(kNat, kIoctlNatSetCounters, Encoded(EncodeNatCounters, counters));
}

void DriverLink::SetIpsecValues(uint32_t address) const {
    // Where there is NAT it passes the address on to the firewall, translated if need be.
    const Bytes input = ByteWriter().U32(address).Take();
    if (Call(kAlways, kIoctlNatSetIpsecValue, input) || Call(kAlways, kIoctlFwSetIpsecValue, input)) return;
    PrintDebug(Facility::Vpn, "Failed to load IPSEC pseudo rules");
}

bool DriverLink::SetDialupAddress(uint32_t address) const {
    return Call(kAlways, kIoctlNatSetDialupAddress, ByteWriter().U32(address).View());
}

bool DriverLink::SetArpConfig(const ArpDriverConfig& config) const {
    return Call(kAlways, kIoctlArpSetConfig, Encoded(EncodeArpDriverConfig, config));
}

std::optional<ArpFrameLog> DriverLink::ReadArpFrames() const {
    return Read(kAlways, kIoctlArpReadFrames, DecodeArpFrameLog, ArpFrameLog::kSize);
}

}  // namespace quorvane::agent
