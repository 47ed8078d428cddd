#include "protocol/fw_rule.h"

#include "protocol/record_codec.h"

namespace quorvane {
namespace {

void EncodeFwRuleImage(ByteWriter& out, const FwRuleImage& image) {
    constexpr uint8_t kActive = 1, kReserved = 0, kAllocated = 1;
    EncodeFwRuleRecord(out, image.record);
    out.U32(image.hits).U8(kActive).U8(kReserved).U8(image.matched_last_time).U8(kAllocated);
    out.U16(image.idle_ticks).U16(image.id);
}

std::optional<FwRuleImage> DecodeFwRuleImage(ByteReader& in) {
    FwRuleImage image{.record = DecodeFwRuleRecord(in).value_or(FwRuleRecord{}), .hits = in.U32()};
    in.Skip(2);  // active, reserved
    image.matched_last_time = in.U8() != 0;
    in.Skip(1);  // allocated
    image.idle_ticks = in.U16();
    image.id = in.U16();
    return IfWhole(in, image);
}

}  // namespace

void EncodeAgentRule(ByteWriter& out, const AgentRule& rule) {
    for (const RuleAddresses& side : {rule.source, rule.destination}) out.U32(side.mask).U32(side.low).U32(side.high);
    out.U16(rule.protocol);
    for (const RulePorts& side : {rule.source_ports, rule.destination_ports}) out.U16(side.low).U16(side.high);
    out.U16(rule.start_time).U16(rule.end_time).U16(rule.action).U16(rule.days).U16(rule.answer_rule);
    out.U16(static_cast<uint16_t>(rule.list_type));
}

std::optional<AgentRule> DecodeAgentRule(ByteReader& in) {
    return IfWhole(in, AgentRule{.source = {in.U32(), in.U32(), in.U32()},
                                 .destination = {in.U32(), in.U32(), in.U32()},
                                 .protocol = in.U16(),
                                 .source_ports = {in.U16(), in.U16()},
                                 .destination_ports = {in.U16(), in.U16()},
                                 .start_time = in.U16(),
                                 .end_time = in.U16(),
                                 .action = in.U16(),
                                 .days = in.U16(),
                                 .answer_rule = in.U16(),
                                 .list_type = RuleListType{in.U16()}});
}

void EncodeFwRuleRecord(ByteWriter& out, const FwRuleRecord& record) {
    const RuleEncryption& encryption = record.encryption;
    EncodeAgentRule(out, record.rule);
    out.U16(encryption.option).U16(encryption.lifetime).U16(encryption.algorithm).U32(encryption.partner);
}

std::optional<FwRuleRecord> DecodeFwRuleRecord(ByteReader& in) {
    FwRuleRecord record{.rule = DecodeAgentRule(in).value_or(AgentRule{})};
    record.encryption.option = in.U16();
    record.encryption.lifetime = in.U16();
    record.encryption.algorithm = in.U16();
    record.encryption.partner = in.U32();
    return IfWhole(in, record);
}

void EncodeFwRuleTable(ByteWriter& out, const std::vector<FwRuleImage>& rules) {
    out.U16(static_cast<uint16_t>(rules.size()));
    EncodeFixedTable(out, rules, kMaxFwRules, EncodeFwRuleImage);
}

std::optional<std::vector<FwRuleImage>> DecodeFwRuleTable(ByteReader& in) {
    return IfWhole(in, DecodeFixedTable(in, in.U16(), kMaxFwRules, DecodeFwRuleImage));
}

}  // namespace quorvane
