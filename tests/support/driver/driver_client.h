#pragma once

#include <optional>
#include <stdexcept>

#include "protocol/arp_records.h"
#include "protocol/device_control.h"
#include "protocol/fw_event.h"
#include "protocol/fw_settings.h"
#include "protocol/nat_event.h"
#include "protocol/nat_table.h"
#include "protocol/record_codec.h"
#include "protocol/vpn_frames.h"

namespace quorvane::test {

// The control functions by name, over any way to a driver. All but Call throw when the driver refuses.
class DriverClient {
public:
    virtual ~DriverClient() = default;

    virtual std::optional<Bytes> Call(uint32_t code, ByteView input = {}, size_t output_length = 0) = 0;

    Bytes Must(uint32_t code, ByteView input = {}, size_t output_length = 0) {
        std::optional<Bytes> output = Call(code, input, output_length);
        if (!output) throw std::runtime_error("the driver refused control code " + std::to_string(code));
        return *output;
    }

    uint16_t AddRule(const AgentRule& rule, uint32_t code = kIoctlFwAddRule, RuleEncryption encryption = {}) {
        return ByteReader(Must(code, Encoded(EncodeFwRuleRecord, {rule, encryption}), sizeof(uint16_t))).U16();
    }
    void Load(const FwParams& params) { Must(kIoctlFwSetParams, Encoded(EncodeFwParams, params)); }
    void Load(const HalfOpenSettings& block) { Must(kIoctlFwSetProperties, Encoded(EncodeHalfOpenSettings, block)); }
    void Load(const NatTableImage& image) { Must(kIoctlNatLoadTable, Encoded(EncodeNatTableImage, image)); }
    void Load(const ArpDriverConfig& config) { Must(kIoctlArpSetConfig, Encoded(EncodeArpDriverConfig, config)); }

    std::vector<FwRuleImage> Rules(RuleListType list) {
        const Bytes input = ByteWriter().U16(static_cast<uint16_t>(list)).Take();
        return Decoded(DecodeFwRuleTable, Must(kIoctlFwReadTable, input, kFwRuleTableSize)).value();
    }
    FwEventBuffer FirewallEvents(uint16_t wanted = FwEventBuffer::kMaxRecords) {
        return Read(kIoctlFwReadEvents, DecodeFwEventBuffer, FwEventRequest(wanted));
    }
    NatEventBuffer NatEvents(uint32_t wanted = NatEventBuffer::kMaxRecords) {
        return Read(kIoctlNatReadEvents, DecodeNatEventBuffer, NatEventRequest(wanted));
    }
    FwCounters FirewallCounts() { return Read(kIoctlFwGetCounters, DecodeFwCounters); }
    NatCounters NatCounts() { return Read(kIoctlNatGetCounters, DecodeNatCounters); }
    ArpFrameLog ArpLog() { return Read(kIoctlArpReadFrames, DecodeArpFrameLog); }

    // Injects the datagrams and returns the row of diverted ones.
    Bytes ExchangeFrames(const std::vector<Bytes>& deciphered = {}) {
        ByteWriter records;
        for (const Bytes& datagram : deciphered) EncodeVpnFrameRecord(records, datagram);
        return Must(kIoctlVpnExchangeFrames, records.View(), kVpnExchangeSize);
    }

private:
    template <typename Record>
    Record Read(uint32_t code, std::optional<Record> (*decode)(ByteReader&), ByteView input = {}) {
        return Decoded(decode, Must(code, input, Record::kSize)).value();
    }
};

// Through the control socket of the test's installation.
class SocketDriverClient : public DriverClient {
public:
    std::optional<Bytes> Call(uint32_t code, ByteView input = {}, size_t output_length = 0) override {
        Bytes output(output_length);
        const std::optional<size_t> length =
            device_.OpenQuorvaneDriver() ? device_.NT_DeviceIoControl(code, input, output) : std::nullopt;
        output.resize(length.value_or(0));
        return length ? std::optional(output) : std::nullopt;
    }

private:
    DriverDevice device_;
};

}  // namespace quorvane::test
