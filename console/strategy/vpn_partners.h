#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/shell/base_object.h"
#include "console/strategy/filter_rule.h"

namespace quorvane::console {

struct PartnerEntry {
    uint32_t address = 0;  // the agent's official address; 0 if the console does not know it
    std::string name;
    std::string vpn_id;

    bool IsComplete() const { return address != 0; }
    bool operator==(const PartnerEntry&) const = default;
};

// The agents that exchange keys with the one that receives a strategy with encryption rules.
class CVPNPartners : public CBaseObject {
public:
    static constexpr size_t kMaxPartners = 128;

    explicit CVPNPartners(ObjectStore& store) : CBaseObject(store, ObjectType::VpnPartners) {}

    const std::vector<PartnerEntry>& GetPartnerEntries() const { return entries_; }

    // Lists every stored agent, in store order and without repeating an address.
    void CollectAgents();

    void FillDataBuffer(ByteWriter& out) const override;
    void DecodDataBuffer(ByteReader& in) override;

private:
    std::string vpn_id_;  // only kept: an agent's own VPN ID is sent from its section of the store
    std::vector<PartnerEntry> entries_;
};

// The stored agent `id` as a partner.
PartnerEntry ReadPartner(const ObjectStore& store, ObjectId id);

// The address that the partner of a rule has now, and else the one it had when it was chosen. Keys are exchanged with
// the agents at their present addresses, so a tunnel to an earlier one would never come up.
uint32_t PartnerAddress(const ObjectStore& store, const RuleTunnel& tunnel);

// The partners object `id`, or a new one if there is none, listing the agents as they are now.
CVPNPartners CurrentPartners(ObjectStore& store, ObjectId id);

}  // namespace quorvane::console
