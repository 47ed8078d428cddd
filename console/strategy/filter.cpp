#include "console/strategy/filter.h"

#include <algorithm>

#include <fmt/format.h>

#include "console/strategy/rule_text.h"
#include "console/strategy/vpn_partners.h"

namespace quorvane::console {
namespace {

std::string_view MissingPart(const FilterRule& rule) {
    if (!rule.source.IsChosen()) return "Source address missing.";
    if (!rule.destination.IsChosen()) return "Destination address missing.";
    if (!rule.service.IsChosen()) return "Service missing.";
    if (rule.action == 0) return "Action missing.";
    return {};
}

}  // namespace

const FilterRule* CFilter::FindFirstEncryptRule() const {
    const auto found = std::ranges::find_if(rules_, &FilterRule::Encrypts);
    return found == rules_.end() ? nullptr : &*found;
}

std::optional<Refusal> CFilter::ValidateRules() const {
    for (size_t i = 0; i < rules_.size(); ++i) {
        const std::string_view fault = MissingPart(rules_[i]);
        if (!fault.empty()) return Refusal{Result::IncompleteRule, RuleErrorText(i, fault)};
    }
    return std::nullopt;
}

Result CFilter::ApplyChanges() {
    // Refusals come first, so that no message waits for an answer while the store is locked.
    for (const std::optional<Refusal>& refusal : {CheckName(), ValidateRules(), CheckSize(), CheckPartners()})
        if (refusal) return ReportRefusal(*refusal);

    CFilter saved = *this;  // a change that is undone must leave no ids behind
    const Result result = Store().Change([&saved] { return saved.SaveWithPartners(); });
    if (result == Result::Ok) *this = std::move(saved);
    return result;
}

// Partners that cannot be read are kept as they are, not replaced by a new list: their record may still be whole.
std::optional<Refusal> CFilter::CheckPartners() const {
    if (!FindFirstEncryptRule() || Store().GetObjectType(partners_) != ObjectType::VpnPartners) return std::nullopt;
    const std::string name = Store().GetObjectName(partners_);
    if (LoadObject<CVPNPartners>(Store(), partners_) || !Store().IsObjectIdUsed(partners_)) return std::nullopt;
    return Refusal{Result::DamagedRecord,
                   fmt::format("The stored data of object \"{}\" cannot be read. The strategy's VPN partners are kept "
                               "as they are, and the strategy is not saved.",
                               name)};
}

Result CFilter::SaveWithPartners() {
    Result result = Result::Ok;
    if (FindFirstEncryptRule()) {
        CVPNPartners partners = CurrentPartners(Store(), partners_);
        result = partners.ApplyChanges();
        partners_ = partners.GetId();
    } else {
        result = RemoveCompanion(Store(), std::exchange(partners_, kNoObject), ObjectType::VpnPartners);
    }
    StampUpdate();
    return result == Result::Ok ? CBaseObject::ApplyChanges() : result;
}

void CFilter::FillDataBuffer(ByteWriter& out) const {
    out.TerminatedText(GetAuthor()).U16(properties_).U16(partners_);
    FillDates(out);
    for (const FilterRule& rule : rules_) EncodeFilterRule(out, rule);
}

void CFilter::DecodDataBuffer(ByteReader& in) {
    switch (StoredForm()) {
        case kStoreVersion22: break;
        case kStoreVersion20: return DecodOldRecord(in, kRuleSizeV20);
        case kStoreVersion21: return DecodOldRecord(in, kRuleSizeV21);
        default: return in.Fail();  // a form that this console does not know
    }
    SetAuthor(in.TerminatedText());
    properties_ = in.U16();
    partners_ = in.U16();
    DecodDates(in);
    rules_.clear();
    while (!in.AtEnd())
        if (std::optional<FilterRule> rule = DecodeFilterRule(in)) rules_.push_back(std::move(*rule));
}

// The version whose form the stored record has: its own mark, else that of a store that still waits for its
// conversion. Stores of other versions keep the current form.
int CFilter::StoredForm() const {
    const int mark = Store().GetObjectVersion(GetId());
    if (mark != 0) return mark;
    const int store = Store().GetStoreVersion();
    return store == kStoreVersion20 || store == kStoreVersion21 ? store : kStoreVersion22;
}

// A record saved into a store that still waits for its conversion is marked, so that the conversion leaves it be.
Result CFilter::OnDataFilled() {
    const int store = Store().GetStoreVersion();
    const int mark = store == kStoreVersion20 || store == kStoreVersion21 ? kStoreVersion22 : 0;
    return Store().GetObjectVersion(GetId()) == mark ? Result::Ok : Store().SetObjectVersion(GetId(), mark);
}

Result RemoveCompanion(ObjectStore& store, ObjectId id, ObjectType type) {
    return store.GetObjectType(id) == type ? store.RemoveObject(id) : Result::Ok;
}

Result RemoveStrategy(const CFilter& strategy) {
    ObjectStore& store = strategy.Store();
    return store.Change([&] {
        Result result = store.RemoveObject(strategy.GetId());
        if (result == Result::Ok) result = RemoveCompanion(store, strategy.GetPartnersId(), ObjectType::VpnPartners);
        if (result == Result::Ok) result = RemoveCompanion(store, strategy.GetPropertiesId(), ObjectType::Properties);
        return result;
    });
}

}  // namespace quorvane::console
