#include "console/shell/address_objects.h"

#include "protocol/fw_rule.h"

namespace quorvane::console {
namespace {

RuleAddresses& SideOf(AgentRule& rule, RuleSide side) {
    return side == RuleSide::Source ? rule.source : rule.destination;
}

template <typename Object>
AddressRange StoredRange(ObjectStore& store, ObjectId id) {
    const std::optional<Object> object = LoadObject<Object>(store, id);
    return object ? object->GetAddressRange() : AddressRange{};
}

}  // namespace

void CNetworkBaseObject::FillTrafficControl(ByteWriter& out) const {
    out.U16(traffic_.enabled).U16(GetId()).U32(traffic_.covered.first).U32(traffic_.covered.last);
    out.U32(traffic_.limit_bytes).U16(traffic_.actions).U16(traffic_.suspend_minutes);
}

void CNetworkBaseObject::DecodTrafficControl(ByteReader& in) {
    traffic_.enabled = in.U16() != 0;
    in.Skip(sizeof(ObjectId));
    traffic_.covered = {in.U32(), in.U32()};
    traffic_.limit_bytes = in.U32();
    traffic_.actions = in.U16();
    traffic_.suspend_minutes = in.U16();
}

void CHost::SetAddress(uint32_t address, std::string host_name) {
    address_ = address;
    host_name_ = std::move(host_name);
}

void CHost::FillAgentRule(RuleSide side, AgentRule& rule) const {
    SideOf(rule, side) = RuleAddresses::Host(address_);
}

void CHost::FillDataBuffer(ByteWriter& out) const {
    out.BigU32(address_).TerminatedText(host_name_);
    FillTrafficControl(out);
}

void CHost::DecodDataBuffer(ByteReader& in) {
    address_ = in.BigU32();
    host_name_ = in.TerminatedText();
    DecodTrafficControl(in);
}

void CRange::FillAgentRule(RuleSide side, AgentRule& rule) const {
    SideOf(rule, side) = RuleAddresses::Range(range_.first, range_.last);
}

void CRange::FillDataBuffer(ByteWriter& out) const {
    out.BigU32(range_.first).BigU32(range_.last);
}

void CRange::DecodDataBuffer(ByteReader& in) {
    range_ = {in.BigU32(), in.BigU32()};
}

void CNetWork::SetNetwork(uint32_t address, uint32_t mask) {
    address_ = address;
    mask_ = mask;
}

AddressRange CNetWork::GetAddressRange() const {
    const AddressRange all{address_ & mask_, address_ | ~mask_};
    const bool has_two_addresses_at_most = ~mask_ <= 1;
    return has_two_addresses_at_most ? all : AddressRange{all.first + 1, all.last & ~1u};
}

void CNetWork::FillAgentRule(RuleSide side, AgentRule& rule) const {
    // The driver compares masked addresses, so host bits would never match.
    SideOf(rule, side) = RuleAddresses::Network(address_ & mask_, mask_);
}

void CNetWork::FillDataBuffer(ByteWriter& out) const {
    out.BigU32(address_).BigU32(mask_);
}

void CNetWork::DecodDataBuffer(ByteReader& in) {
    address_ = in.BigU32();
    mask_ = in.BigU32();
}

uint32_t GetHostAddress(ObjectStore& store, ObjectId id) {
    return StoredRange<CHost>(store, id).first;
}

AddressRange GetRangeAddresses(ObjectStore& store, ObjectId id) {
    return StoredRange<CRange>(store, id);
}

AddressRange GetNetworkRange(ObjectStore& store, ObjectId id) {
    return StoredRange<CNetWork>(store, id);
}

std::unique_ptr<CBaseObject> LoadAddressObject(ObjectStore& store, ObjectId id) {
    std::unique_ptr<CBaseObject> object;
    switch (store.GetObjectType(id)) {
        case ObjectType::Host: object = std::make_unique<CHost>(store); break;
        case ObjectType::Range: object = std::make_unique<CRange>(store); break;
        case ObjectType::Network: object = std::make_unique<CNetWork>(store); break;
        default: return nullptr;
    }
    if (object->LoadObjectData(id) != Result::Ok) object.reset();
    return object;
}

}  // namespace quorvane::console
