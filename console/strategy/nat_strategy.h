#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/strategy/global_networks.h"
#include "console/strategy/strategy_base.h"
#include "protocol/nat_messages.h"

namespace quorvane::console {

enum class NatList { Static, Dynamic, OneAddress };
inline constexpr NatList kNatLists[] = {NatList::Static, NatList::Dynamic, NatList::OneAddress};

// A host, range or network, with the type that it had when it was picked.
struct NatObject {
    ObjectId id = 0;  // 0 until one is chosen
    ObjectType type = ObjectType::None;

    bool IsChosen() const { return id != 0; }
    bool operator==(const NatObject&) const = default;
};

// A line of any of the three lists.
struct NatAssignment {
    static constexpr size_t kMaxComment = 254;
    static constexpr uint16_t kHighPriority = 12;
    static constexpr uint16_t kMediumPriority = 8;
    static constexpr uint16_t kLowPriority = 4;

    NatObject local;
    NatObject global;
    uint16_t priority = kMediumPriority;  // of a dynamic assignment, like `logs`
    bool logs = false;
    std::string comment = {};  // a single-address assignment has none

    bool operator==(const NatAssignment&) const = default;
};

// Why the object cannot be the global object of a static or dynamic assignment: the driver knows it only as one /24
// network and the last octets of its first and last address.
std::optional<std::string> CheckGlobalSpan(ObjectStore& store, ObjectId global);

struct NatFault {
    NatList list;
    size_t index;
    Refusal refusal;
};

// A NAT strategy as an agent takes it.
struct NatEntries {
    NatMainSettings settings;
    std::vector<NatStaticEntry> statics;
    std::vector<NatDynamicRange> dynamics;
    std::vector<NatSingleRange> one_addresses;
};

// How an agent translates addresses: local objects paired with global ones in three lists, and a few settings.
class CNATStrg : public StrategyBase {
public:
    static constexpr size_t kMaxAuthor = 19;
    static constexpr int kMaxTimeout = 999;

    // A new strategy passes what no assignment covers, and removes assignments after five minutes.
    explicit CNATStrg(ObjectStore& store);

    // Its global networks are set by each save.
    NatMainSettings& GetMainSettings() { return settings_; }
    const NatMainSettings& GetMainSettings() const { return settings_; }
    std::vector<NatAssignment>& GetAssignments(NatList list) { return lists_[static_cast<size_t>(list)]; }
    const std::vector<NatAssignment>& GetAssignments(NatList list) const { return lists_[static_cast<size_t>(list)]; }

    // For an editor, which keeps the table up to date between two rebuilds. An object that does not load counts for
    // nothing; one that needs a fifth network is refused.
    std::optional<Refusal> AddGlobalAddress(const NatObject& global);
    void ReleaseGlobalAddress(const NatObject& global);
    std::optional<Refusal> RebuildGlobalNetworks();

    static std::optional<Refusal> CheckTimeout(int minutes);
    // The first assignment with an object that is not chosen, is deleted or has another type by now, or that the
    // picker would refuse now. The lone empty line that stands for an empty dynamic or single-address list is none.
    std::optional<NatFault> CheckAssignments() const;

    // Checks the assignments, takes the global networks from them, and saves.
    Result ApplyChanges() override;

    // Refused, with words for the administrator, if an assignment fails its check or if a global object has left the
    // networks that were saved with the strategy.
    std::optional<Refusal> BuildEntries(NatEntries& entries) const;

    void FillDataBuffer(ByteWriter& out) const override;
    void DecodDataBuffer(ByteReader& in) override;

private:
    bool HoldsOnlyEmptyLine(NatList list) const;
    std::optional<AddressRange> FindAddresses(const NatObject& object) const;
    std::optional<std::string> RepeatedStaticAddress(size_t line) const;
    std::optional<Refusal> AppendEntry(NatList list, size_t index, NatEntries& entries) const;

    NatMainSettings settings_;
    std::array<std::vector<NatAssignment>, std::size(kNatLists)> lists_;
    GlobalNetworkTable global_networks_;
};

}  // namespace quorvane::console
