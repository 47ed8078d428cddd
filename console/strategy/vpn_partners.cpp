#include "console/strategy/vpn_partners.h"

#include <algorithm>

#include "console/shell/agent_keys.h"
#include "platform/address.h"

namespace quorvane::console {
namespace {

constexpr size_t kOwnVpnIdSize = 16;
constexpr size_t kNameSize = 22;
constexpr size_t kVpnIdSize = 18;
constexpr std::string_view kUnknownText = "0";  // both texts of an incomplete entry, in the store

}  // namespace

PartnerEntry ReadPartner(const ObjectStore& store, ObjectId id) {
    return {.address = ParseAddress(ReadAgentInternetIP(store, id)).value_or(0),
            .name = store.GetObjectName(id),
            .vpn_id = ReadAgentEntity(store, id)};
}

uint32_t PartnerAddress(const ObjectStore& store, const RuleTunnel& tunnel) {
    const PartnerEntry partner = ReadPartner(store, store.FindObjectByName(tunnel.partner_name, ObjectType::Agent));
    return partner.IsComplete() ? partner.address : tunnel.partner_address;
}

void CVPNPartners::CollectAgents() {
    entries_.clear();
    for (const ObjectEntry& agent : Store().ListObjects(ObjectType::Agent)) {
        PartnerEntry entry = ReadPartner(Store(), agent.id);
        const bool repeated =
            entry.IsComplete() && std::ranges::count(entries_, entry.address, &PartnerEntry::address) != 0;
        if (!repeated && entries_.size() < kMaxPartners) entries_.push_back(std::move(entry));
    }
}

void CVPNPartners::FillDataBuffer(ByteWriter& out) const {
    out.FullText(vpn_id_, kOwnVpnIdSize).U16(static_cast<uint16_t>(entries_.size())).U16(0);
    for (const PartnerEntry& entry : entries_) {
        out.BigU32(entry.address);
        out.Text(entry.IsComplete() ? entry.name : kUnknownText, kNameSize);
        out.Text(entry.IsComplete() ? entry.vpn_id : kUnknownText, kVpnIdSize);
    }
}

void CVPNPartners::DecodDataBuffer(ByteReader& in) {
    vpn_id_ = in.Text(kOwnVpnIdSize);
    const size_t count = in.U16();
    in.Skip(sizeof(uint16_t));
    if (count > kMaxPartners) in.Fail();
    entries_.clear();
    while (in.Ok() && entries_.size() < count)
        entries_.push_back({.address = in.BigU32(), .name = in.Text(kNameSize), .vpn_id = in.Text(kVpnIdSize)});
}

CVPNPartners CurrentPartners(ObjectStore& store, ObjectId id) {
    CVPNPartners partners = LoadObject<CVPNPartners>(store, id).value_or(CVPNPartners(store));
    partners.CollectAgents();
    return partners;
}

}  // namespace quorvane::console
