#include "protocol/fw_settings.h"

#include "protocol/record_codec.h"

namespace quorvane {

void EncodeFwParams(ByteWriter& out, const FwParams& params) {
    out.U16(params.idle_seconds).U16(params.answer_rules).U16(params.ftp_rules).U16(params.rpc_rules);
    out.U16(params.anti_spoofing).U32(params.filter_address).U16(params.agent_tcp_port).U16(params.agent_udp_port);
    out.U16(params.default_action).U16(params.refuse_when_queue_full).U16(params.spare);
}

std::optional<FwParams> DecodeFwParams(ByteReader& in) {
    return IfWhole(in, FwParams{.idle_seconds = in.U16(),
                                .answer_rules = in.U16(),
                                .ftp_rules = in.U16(),
                                .rpc_rules = in.U16(),
                                .anti_spoofing = in.U16(),
                                .filter_address = in.U32(),
                                .agent_tcp_port = in.U16(),
                                .agent_udp_port = in.U16(),
                                .default_action = in.U16(),
                                .refuse_when_queue_full = in.U16(),
                                .spare = in.U16()});
}

void EncodeHalfOpenSettings(ByteWriter& out, const HalfOpenSettings& settings) {
    out.U16(settings.enabled).U16(settings.log_resets).U16(settings.alert_resets).U16(settings.probe_age);
    out.Append(settings.spare);
}

std::optional<HalfOpenSettings> DecodeHalfOpenSettings(ByteReader& in) {
    return IfWhole(in, HalfOpenSettings{.enabled = in.U16(),
                                        .log_resets = in.U16(),
                                        .alert_resets = in.U16(),
                                        .probe_age = in.U16(),
                                        .spare = in.Array<sizeof HalfOpenSettings::spare>()});
}

void EncodeFwCounters(ByteWriter& out, const FwCounters& counters) {
    const auto& [outbound, inbound, dynamic_rules_not_made] = counters;
    out.U32(outbound.examined).U32(outbound.passed).U32(inbound.examined).U32(inbound.passed);
    out.U32(outbound.refused).U32(inbound.refused).U32(outbound.dropped).U32(inbound.dropped);
    out.U32(dynamic_rules_not_made);
}

std::optional<FwCounters> DecodeFwCounters(ByteReader& in) {
    FwCounters counters;
    auto& [outbound, inbound, dynamic_rules_not_made] = counters;
    for (uint32_t* field : {&outbound.examined, &outbound.passed, &inbound.examined, &inbound.passed, &outbound.refused,
                            &inbound.refused, &outbound.dropped, &inbound.dropped, &dynamic_rules_not_made}) {
        *field = in.U32();
    }
    return IfWhole(in, counters);
}

}  // namespace quorvane
