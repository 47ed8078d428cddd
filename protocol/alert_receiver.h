#pragma once

#include <array>
#include <optional>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

namespace quorvane {

// One place to which an agent sends its alerts as UDP datagrams.
struct AlertReceiver {
    static constexpr size_t kSize = 32;
    static constexpr size_t kMaxCount = 20;
    static constexpr uint16_t kUdpKind = 0;  // the only kind that is served

    uint16_t kind = kUdpKind;
    std::array<uint8_t, 24> remark{};  // kept as the console sent it, like `spare`
    uint32_t address = 0;
    uint16_t spare = 0;

    bool operator==(const AlertReceiver&) const = default;
};

void EncodeAlertReceiver(ByteWriter& out, const AlertReceiver& receiver);
std::optional<AlertReceiver> DecodeAlertReceiver(ByteReader& in);

}  // namespace quorvane
