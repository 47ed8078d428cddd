#include "protocol/vpn_frames.h"

#include "protocol/record_codec.h"

namespace quorvane {
namespace {

constexpr uint32_t kDescriptorTag = 0xC3C3C3A1;
constexpr uint32_t kFrameRecordTag = 0xC3C3C3A3;

}  // namespace

void EncodeDivertedDatagram(ByteWriter& out, const DivertedDatagram& diverted) {
    const auto& [encryption, source_port, destination_port] = diverted.descriptor;
    out.U32(kDescriptorTag).U32(static_cast<uint32_t>(diverted.datagram.size())).U32(0);
    out.U32(encryption.algorithm).U16(encryption.option).U16(encryption.lifetime).U16(0);
    out.U16(source_port).U16(destination_port).U16(0).U32(encryption.partner).Append(diverted.datagram);
}

std::optional<DivertedDatagram> DecodeDivertedDatagram(ByteReader& in) {
    DivertedDatagram diverted;
    auto& [encryption, source_port, destination_port] = diverted.descriptor;
    if (in.U32() != kDescriptorTag) in.Fail();
    const size_t length = in.U32();
    in.Skip(4);
    encryption.algorithm = static_cast<uint16_t>(in.U32());
    encryption.option = in.U16();
    encryption.lifetime = in.U16();
    in.Skip(2);
    source_port = in.U16();
    destination_port = in.U16();
    in.Skip(2);
    encryption.partner = in.U32();
    diverted.datagram = in.Take(length);
    return IfWhole(in, diverted);
}

void EncodeVpnFrameRecord(ByteWriter& out, const ByteView& datagram) {
    out.U32(kFrameRecordTag).U32(static_cast<uint32_t>(datagram.size())).Append(datagram);
}

std::optional<ByteView> DecodeVpnFrameRecord(ByteReader& in) {
    if (in.U32() != kFrameRecordTag) in.Fail();
    return IfWhole(in, in.Take(in.U32()));
}

}  // namespace quorvane
