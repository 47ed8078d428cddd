#include "console/strategy/nat_strategy.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "console/shell/address_objects.h"
#include "protocol/record_codec.h"

namespace quorvane::console {
namespace {

constexpr uint16_t kRecordVersion = 1;
constexpr uint16_t kDefaultTimeout = 5;
constexpr std::string_view kListNames[] = {"static", "dynamic", "single-address"};

Refusal InvalidAssignment(NatList list, size_t index, std::string_view fault) {
    return {Result::IncompleteRule, fmt::format("Invalid {} assignment in line {}.  {}",
                                                kListNames[static_cast<size_t>(list)], index + 1, fault)};
}

void EncodeAssignment(ByteWriter& out, NatList list, const NatAssignment& assignment) {
    for (const NatObject& object : {assignment.local, assignment.global})
        out.U16(object.id).U16(static_cast<uint16_t>(object.type));
    if (list == NatList::Dynamic) out.U16(assignment.priority).U16(0).U16(assignment.logs);
    if (list != NatList::OneAddress) out.TerminatedText(assignment.comment.substr(0, NatAssignment::kMaxComment));
}

NatAssignment DecodeAssignment(ByteReader& in, NatList list) {
    NatAssignment assignment;
    for (NatObject* object : {&assignment.local, &assignment.global})
        *object = {.id = in.U16(), .type = static_cast<ObjectType>(in.U16())};
    if (list == NatList::Dynamic) {
        assignment.priority = in.U16();
        in.Skip(sizeof(uint16_t));
        assignment.logs = in.U16() != 0;
    }
    if (list != NatList::OneAddress) assignment.comment = in.TerminatedText().substr(0, NatAssignment::kMaxComment);
    return assignment;
}

uint16_t LastOctet(uint32_t address) {
    return static_cast<uint16_t>(address & ~GlobalNetworkTable::kMask);
}

std::optional<uint8_t> NetworkNumber(const NatMainSettings& settings, uint32_t address) {
    for (uint8_t slot = 0; slot < std::min<size_t>(settings.network_count, kNatNetworks); ++slot)
        if (settings.networks[slot].address == GlobalNetworkTable::NetworkOf(address)) return slot;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckGlobalSpan(ObjectStore& store, ObjectId picked) {
    if (const std::optional<CRange> range = LoadObject<CRange>(store, picked)) {
        const auto [first, last] = range->GetAddressRange();
        if (GlobalNetworkTable::InOneNetwork(first, last)) return std::nullopt;
        return fmt::sprintf(
            "The Start and the End Adresses of the object \" %s \" does not belong to same global network and "
            "therefore cannot be a global object.",
            range->GetName());
    }
    if (const std::optional<CNetWork> network = LoadObject<CNetWork>(store, picked)) {
        if (!network->HasContiguousMask())
            return fmt::sprintf(
                "The mask of the network object \" %s \" leaves gaps between its addresses, and therefore it cannot "
                "be a global object.",
                network->GetName());
        const auto [first, last] = network->GetAddressRange();
        if (GlobalNetworkTable::InOneNetwork(first, last)) return std::nullopt;
        return fmt::sprintf(
            "The network object \" %s \" is wider than a global network, whose mask is 255.255.255.0, and therefore "
            "cannot be a global object.",
            network->GetName());
    }
    return std::nullopt;
}

CNATStrg::CNATStrg(ObjectStore& store)
    : StrategyBase(store, ObjectType::NatStrategy),
      settings_{.ageing = 1, .idle_minutes = kDefaultTimeout, .pass_untranslated = 1, .port_substitution = 1} {}

std::optional<AddressRange> CNATStrg::FindAddresses(const NatObject& object) const {
    const std::unique_ptr<CBaseObject> loaded = LoadAddressObject(Store(), object.id);
    if (!loaded || loaded->GetType() != object.type) return std::nullopt;
    return loaded->GetAddressRange();
}

std::optional<Refusal> CNATStrg::AddGlobalAddress(const NatObject& global) {
    const std::optional<AddressRange> addresses = FindAddresses(global);
    if (!addresses || global_networks_.AddGlobalAddress(addresses->first)) return std::nullopt;
    return Refusal{Result::BadData, fmt::format("The object \" {} \" belongs to a new global network \nand it is "
                                                "exceeding the maximal global networks number.",
                                                Store().GetObjectName(global.id))};
}

void CNATStrg::ReleaseGlobalAddress(const NatObject& global) {
    if (const std::optional<AddressRange> addresses = FindAddresses(global))
        global_networks_.ReleaseGlobalAddress(addresses->first);
}

std::optional<Refusal> CNATStrg::RebuildGlobalNetworks() {
    global_networks_ = {};
    std::optional<Refusal> first_refusal;
    for (const NatList list : {NatList::Static, NatList::Dynamic}) {
        for (const NatAssignment& assignment : GetAssignments(list))
            if (auto refusal = AddGlobalAddress(assignment.global); !first_refusal) first_refusal = std::move(refusal);
    }
    return first_refusal;
}

std::optional<Refusal> CNATStrg::CheckTimeout(int minutes) {
    if (minutes >= 0 && minutes <= kMaxTimeout) return std::nullopt;
    return Refusal{Result::BadData, fmt::format("The timeout value must be in range of 0 through {}", kMaxTimeout)};
}

bool CNATStrg::HoldsOnlyEmptyLine(NatList list) const {
    const std::vector<NatAssignment>& lines = GetAssignments(list);
    return list != NatList::Static && lines.size() == 1 && !lines[0].local.IsChosen() && !lines[0].global.IsChosen();
}

// A static translation is one to one: no host address may stand on the same side of two of its lines.
std::optional<std::string> CNATStrg::RepeatedStaticAddress(size_t line) const {
    const std::vector<NatAssignment>& lines = GetAssignments(NatList::Static);
    for (const NatObject NatAssignment::*side : {&NatAssignment::local, &NatAssignment::global}) {
        const std::optional<AddressRange> addresses = FindAddresses(lines[line].*side);
        for (size_t other = 0; addresses && other < line; ++other) {
            if (FindAddresses(lines[other].*side) != addresses) continue;
            return fmt::format("The object \"{}\" has already been specified in another assignment.",
                               Store().GetObjectName((lines[other].*side).id));
        }
    }
    return std::nullopt;
}

std::optional<NatFault> CNATStrg::CheckAssignments() const {
    for (const NatList list : kNatLists) {
        if (HoldsOnlyEmptyLine(list)) continue;
        const std::vector<NatAssignment>& lines = GetAssignments(list);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!FindAddresses(lines[i].local))
                return NatFault{list, i, InvalidAssignment(list, i, "Local object missing.")};
            if (!FindAddresses(lines[i].global))
                return NatFault{list, i, InvalidAssignment(list, i, "Global object missing.")};
            // An object may have changed since it was picked, and Save checks it as the picker did.
            if (list == NatList::Static)
                if (auto fault = RepeatedStaticAddress(i)) return NatFault{list, i, InvalidAssignment(list, i, *fault)};
            if (list == NatList::OneAddress) continue;
            if (const std::optional<std::string> fault = CheckGlobalSpan(Store(), lines[i].global.id))
                return NatFault{list, i, InvalidAssignment(list, i, *fault)};
        }
    }
    return std::nullopt;
}

Result CNATStrg::ApplyChanges() {
    if (const std::optional<NatFault> fault = CheckAssignments()) return ReportRefusal(fault->refusal);
    if (const std::optional<Refusal> refusal = RebuildGlobalNetworks()) return ReportRefusal(*refusal);
    // Before the store is touched, so that the message names the fault and not the file.
    if (const std::optional<Refusal> refusal = CheckSize()) return ReportRefusal(*refusal);
    global_networks_.CopyInto(settings_);
    settings_.port_substitution = 1;
    StampUpdate();
    return CBaseObject::ApplyChanges();
}

std::optional<Refusal> CNATStrg::AppendEntry(NatList list, size_t index, NatEntries& entries) const {
    const NatAssignment& assignment = GetAssignments(list)[index];
    const AddressRange local = FindAddresses(assignment.local).value_or(AddressRange{});
    const AddressRange global = FindAddresses(assignment.global).value_or(AddressRange{});
    if (list == NatList::OneAddress) {
        entries.one_addresses.push_back({local.first, local.last, global.first});
        return std::nullopt;
    }

    // The objects' spans were checked with the assignments, so a network that the strategy does not know is one
    // that an object has left for another since the save.
    const std::optional<uint8_t> network = NetworkNumber(settings_, global.first);
    if (!network)
        return InvalidAssignment(list, index,
                                 "The global object has moved to another network; save the strategy again.");

    if (list == NatList::Static) {
        entries.statics.push_back({local.first, LastOctet(global.first), *network});
    } else {
        entries.dynamics.push_back({local.first, local.last, LastOctet(global.first), LastOctet(global.last),
                                    assignment.priority, *network, assignment.logs});
    }
    return std::nullopt;
}

std::optional<Refusal> CNATStrg::BuildEntries(NatEntries& entries) const {
    if (const std::optional<NatFault> fault = CheckAssignments()) return fault->refusal;
    entries = {};
    entries.settings = settings_;
    for (const NatList list : kNatLists) {
        for (size_t i = 0; !HoldsOnlyEmptyLine(list) && i < GetAssignments(list).size(); ++i)
            if (auto refusal = AppendEntry(list, i, entries)) return refusal;
    }
    return std::nullopt;
}

void CNATStrg::FillDataBuffer(ByteWriter& out) const {
    out.U16(kRecordVersion);
    EncodeNatMainSettings(out, settings_);
    out.Text(GetAuthor(), kMaxAuthor + 1);
    FillDates(out);
    for (const NatList list : kNatLists) {
        const size_t count = HoldsOnlyEmptyLine(list) ? 0 : GetAssignments(list).size();
        out.U16(static_cast<uint16_t>(count));
        for (size_t i = 0; i < count; ++i) EncodeAssignment(out, list, GetAssignments(list)[i]);
    }
}

void CNATStrg::DecodDataBuffer(ByteReader& in) {
    in.Skip(sizeof(kRecordVersion));
    settings_ = Field(DecodeNatMainSettings(in));
    SetAuthor(in.Text(kMaxAuthor + 1).substr(0, kMaxAuthor));
    DecodDates(in);
    for (const NatList list : kNatLists) {
        std::vector<NatAssignment>& lines = GetAssignments(list);
        lines.clear();
        for (size_t left = in.U16(); left > 0 && in.Ok(); --left) lines.push_back(DecodeAssignment(in, list));
    }
}

}  // namespace quorvane::console
