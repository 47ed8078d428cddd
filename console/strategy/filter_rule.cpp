#include "console/strategy/filter_rule.h"

#include "console/shell/group.h"
#include "protocol/record_codec.h"

namespace quorvane::console {
namespace {

constexpr uint8_t kSourceIsAddress = 0x01;
constexpr uint8_t kDestinationIsAddress = 0x02;
constexpr uint8_t kServiceIsExplicit = 0x04;

constexpr size_t kCommentReferenceSize = 4;  // has no meaning in the store
constexpr size_t kPartnerNameSize = 32;
constexpr size_t kPartnerVpnIdSize = 36;

uint8_t Flags(const FilterRule& rule) {
    return (rule.source.address ? kSourceIsAddress : 0) | (rule.destination.address ? kDestinationIsAddress : 0) |
           (rule.service.given ? kServiceIsExplicit : 0);
}

void EncodeParty(ByteWriter& out, const RuleParty& party) {
    if (party.address) {
        out.BigU32(*party.address);
    } else {
        out.U32(party.object);
    }
}

RuleParty DecodeParty(ByteReader& in, bool is_address) {
    return is_address ? RuleParty{.address = in.BigU32()} : RuleParty{.object = static_cast<ObjectId>(in.U32())};
}

void EncodeService(ByteWriter& out, const RuleService& service) {
    const ExplicitService words = service.given.value_or(ExplicitService{.protocol = service.object});
    out.U16(words.protocol).U16(words.source_port).U16(words.destination_port);
}

RuleService DecodeService(ByteReader& in, bool is_explicit) {
    const ExplicitService words{in.U16(), in.U16(), in.U16()};
    return is_explicit ? RuleService{.given = words} : RuleService{.object = words.protocol};
}

std::string DecodeComment(ByteReader& in, size_t size) {
    if (size == 0) return {};
    ByteReader field(in.Take(size));
    std::string comment = field.TerminatedText();
    if (!field.Ok()) in.Fail();
    return comment;
}

}  // namespace

void EncodeFilterRule(ByteWriter& out, const FilterRule& rule) {
    out.U8(Flags(rule));
    EncodeParty(out, rule.source);
    EncodeParty(out, rule.destination);
    EncodeService(out, rule.service);
    out.U32(rule.time.start).U32(rule.time.end).U8(rule.time.days).U16(rule.action);
    out.U16(static_cast<uint16_t>(rule.comment.empty() ? 0 : rule.comment.size() + 1)).Zeros(kCommentReferenceSize);
    out.U32(rule.access_minutes);

    const RuleTunnel& tunnel = rule.tunnel;
    out.U16(tunnel.lifetime_minutes).U16(tunnel.key_lifetime_minutes).U16(tunnel.algorithm);
    out.BigU32(tunnel.partner_address);
    out.Text(tunnel.partner_name, kPartnerNameSize).Text(tunnel.partner_vpn_id, kPartnerVpnIdSize);
    if (!rule.comment.empty()) out.TerminatedText(rule.comment);
}

std::optional<FilterRule> DecodeFilterRule(ByteReader& in) {
    FilterRule rule;
    const uint8_t flags = in.U8();
    rule.source = DecodeParty(in, flags & kSourceIsAddress);
    rule.destination = DecodeParty(in, flags & kDestinationIsAddress);
    rule.service = DecodeService(in, flags & kServiceIsExplicit);
    rule.time = {.start = in.U32(), .end = in.U32(), .days = in.U8()};
    rule.action = in.U16();
    const size_t comment_size = in.U16();
    in.Skip(kCommentReferenceSize);
    rule.access_minutes = in.U32();
    rule.tunnel = {.lifetime_minutes = in.U16(),
                   .key_lifetime_minutes = in.U16(),
                   .algorithm = in.U16(),
                   .partner_address = in.BigU32(),
                   .partner_name = in.Text(kPartnerNameSize),
                   .partner_vpn_id = in.Text(kPartnerVpnIdSize)};
    rule.comment = DecodeComment(in, comment_size);
    return IfWhole(in, std::move(rule));
}

FilterRule NewRule() {
    FilterRule rule;
    rule.time = ActivityTime::Always();
    rule.action = kActionPass;
    return rule;
}

bool NamesUsers(ObjectStore& store, const RuleParty& party) {
    const ObjectType type = store.GetObjectType(party.object);
    if (type != ObjectType::Group) return type == ObjectType::User;
    const std::optional<CGroup> group = LoadObject<CGroup>(store, party.object);
    return group && group->GetGroupType() == CGroup::Content::Users;
}

void FitActionToSource(ObjectStore& store, FilterRule& rule) {
    if (!NamesUsers(store, rule.source)) {
        rule.action &= ~kActionAuthenticate;
        return;
    }
    rule.action = (rule.action | kActionAuthenticate) & ~kActionEncrypt;
    if (store.GetObjectType(rule.source.object) == ObjectType::User)
        rule.action = (rule.action | kActionPass) & ~(kActionReject | kActionIgnore);
}

void ForgetMissingObjects(const ObjectStore& store, FilterRule& rule) {
    const auto keep_if = [&store](ObjectKind kind, ObjectId& id) {
        if (GetObjectTypeKind(store.GetObjectType(id)) != kind) id = kNoObject;
    };
    keep_if(ObjectKind::Address, rule.source.object);
    keep_if(ObjectKind::Address, rule.destination.object);
    keep_if(ObjectKind::Service, rule.service.object);
}

}  // namespace quorvane::console
