#pragma once

#include <optional>
#include <span>
#include <vector>

#include "protocol/list_message.h"
#include "protocol/nat_table.h"

// The four requests that install a NAT strategy, in their order. The encoders cut the name to nine characters; the
// decoders refuse a wrong length and a list beyond the agent's limit.
namespace quorvane {

constexpr size_t kMaxNatStaticEntries = 256;

struct NatMainMessage {
    StrategyLabel strategy;
    NatMainSettings settings;
};

// Request::LoadNatMainSettings.
Bytes EncodeNatMainMessage(const NatMainMessage& message);
std::optional<NatMainMessage> DecodeNatMainMessage(ByteView body);

// A local address that always has the same global one.
struct NatStaticEntry {
    static constexpr size_t kSize = 8;

    uint32_t local = 0;
    uint16_t host = 0;  // the last octet of the global address
    uint16_t network = 0;

    bool operator==(const NatStaticEntry&) const = default;
};

// Request::LoadNatStatics.
std::vector<Bytes> EncodeNatStaticsMessages(const StrategyLabel& strategy, std::span<const NatStaticEntry> entries);
std::optional<ListMessage<NatStaticEntry>> DecodeNatStaticsMessage(ByteView body);

// Request::LoadNatDynamics.
std::vector<Bytes> EncodeNatDynamicsMessages(const StrategyLabel& strategy, std::span<const NatDynamicRange> ranges);
std::optional<ListMessage<NatDynamicRange>> DecodeNatDynamicsMessage(ByteView body);

// Request::LoadNatOneAddresses.
std::vector<Bytes> EncodeNatOneAddressMessages(const StrategyLabel& strategy, std::span<const NatSingleRange> ranges);
std::optional<ListMessage<NatSingleRange>> DecodeNatOneAddressMessage(ByteView body);

}  // namespace quorvane
