#include "protocol/nat_table.h"

#include "protocol/record_codec.h"

namespace quorvane {

void EncodeNatMainSettings(ByteWriter& out, const NatMainSettings& settings) {
    out.U16(settings.network_count).U16(settings.ageing).U16(settings.idle_minutes).U16(settings.pass_untranslated);
    out.U16(settings.port_substitution).Append(settings.spare);
    for (const IpNetwork& network : settings.networks) EncodeIpNetwork(out, network);
}

std::optional<NatMainSettings> DecodeNatMainSettings(ByteReader& in) {
    NatMainSettings settings{.network_count = in.U16(),
                             .ageing = in.U16(),
                             .idle_minutes = in.U16(),
                             .pass_untranslated = in.U16(),
                             .port_substitution = in.U16(),
                             .spare = in.Array<sizeof settings.spare>()};
    for (IpNetwork& network : settings.networks) network = DecodeIpNetwork(in).value_or(IpNetwork{});
    return IfWhole(in, settings);
}

void EncodeNatDynamicRange(ByteWriter& out, const NatDynamicRange& range) {
    out.U32(range.first_local).U32(range.last_local).U16(range.first_host).U16(range.last_host);
    out.U16(range.priority).U8(range.network).U8(range.log);
}

std::optional<NatDynamicRange> DecodeNatDynamicRange(ByteReader& in) {
    const NatDynamicRange range{.first_local = in.U32(),
                                .last_local = in.U32(),
                                .first_host = in.U16(),
                                .last_host = in.U16(),
                                .priority = in.U16(),
                                .network = in.U8(),
                                .log = in.U8()};
    if (range.network >= kNatNetworks) in.Fail();
    return IfWhole(in, range);
}

void EncodeNatSingleRange(ByteWriter& out, const NatSingleRange& range) {
    out.U32(range.first_local).U32(range.last_local).U32(range.global);
}

std::optional<NatSingleRange> DecodeNatSingleRange(ByteReader& in) {
    return IfWhole(in, NatSingleRange{.first_local = in.U32(), .last_local = in.U32(), .global = in.U32()});
}

void EncodeNatTableImage(ByteWriter& out, const NatTableImage& image) {
    EncodeNatMainSettings(out, image.settings);
    for (const auto& network : image.static_table) {
        for (const uint32_t local : network) out.U32(local);
    }
    out.U16(static_cast<uint16_t>(image.dynamic_ranges.size()));
    EncodeFixedTable(out, image.dynamic_ranges, kMaxNatDynamicRanges, EncodeNatDynamicRange);
    out.U16(static_cast<uint16_t>(image.single_ranges.size()));
    EncodeFixedTable(out, image.single_ranges, kMaxNatSingleRanges, EncodeNatSingleRange);
}

std::optional<NatTableImage> DecodeNatTableImage(ByteReader& in) {
    NatTableImage image{.settings = DecodeNatMainSettings(in).value_or(NatMainSettings{})};
    for (auto& network : image.static_table) {
        for (uint32_t& local : network) local = in.U32();
    }
    image.dynamic_ranges = DecodeFixedTable(in, in.U16(), kMaxNatDynamicRanges, DecodeNatDynamicRange);
    image.single_ranges = DecodeFixedTable(in, in.U16(), kMaxNatSingleRanges, DecodeNatSingleRange);
    return IfWhole(in, std::move(image));
}

void EncodeNatAgentPorts(ByteWriter& out, const NatAgentPorts& ports) {
    out.U32(ports.address).U16(ports.tcp_port).U16(ports.udp_port);
}

std::optional<NatAgentPorts> DecodeNatAgentPorts(ByteReader& in) {
    return IfWhole(in, NatAgentPorts{.address = in.U32(), .tcp_port = in.U16(), .udp_port = in.U16()});
}

}  // namespace quorvane
