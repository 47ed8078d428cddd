#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/strategy/filter_rule.h"
#include "console/strategy/strategy_base.h"
#include "protocol/complex_filter.h"
#include "protocol/rule_messages.h"

namespace quorvane::console {

// A firewall strategy: an ordered list of rules, and the ids of its two companions, the properties and the VPN
// partners.
class CFilter : public StrategyBase {
public:
    static constexpr size_t kMaxAuthor = 20;

    explicit CFilter(ObjectStore& store) : StrategyBase(store, ObjectType::Filter) {}

    std::vector<FilterRule>& Rules() { return rules_; }
    const std::vector<FilterRule>& Rules() const { return rules_; }
    // Null if no rule encrypts.
    const FilterRule* FindFirstEncryptRule() const;

    // kNoObject until the properties are first edited; the defaults are installed meanwhile.
    ObjectId GetPropertiesId() const { return properties_; }
    void SetPropertiesId(ObjectId id) { properties_ = id; }
    // A saved strategy has partners exactly when it holds an encryption rule.
    ObjectId GetPartnersId() const { return partners_; }
    void SetPartnersId(ObjectId id) { partners_ = id; }

    // The first rule of which a part is not chosen.
    std::optional<Refusal> ValidateRules() const;

    // Checks the rules, then saves them and brings the partners up to date in the same change.
    Result ApplyChanges() override;

    // The rules as an agent takes them: one record for each pair of a source and a destination, groups flattened in
    // member order. A rule that cannot be expanded refuses the whole list, with words for the administrator.
    //
    // The plain rules. Where there are only other rules, one record that never matches stands in.
    std::optional<Refusal> BuildAgentRules(std::vector<AgentRule>& records) const;
    // The authentication rules.
    std::optional<Refusal> BuildAuthRules(std::vector<AgentAuthRule>& records) const;
    // The plain and the encryption rules, in their order.
    std::optional<Refusal> BuildComplexAgentRules(std::vector<AgentCryptRule>& records) const;

    // The current form. A strategy that an older store could not convert is read in that store's form, and takes the
    // current one at its next save.
    void FillDataBuffer(ByteWriter& out) const override;
    void DecodDataBuffer(ByteReader& in) override;

    // The rules of the forms of versions 2.0 and 2.1 are as long as the beginning of a current rule.
    static constexpr size_t kRuleSizeV20 = 32;
    static constexpr size_t kRuleSizeV21 = 36;

protected:
    // The form of versions 2.0 and 2.1, which has no VPN partners.
    void DecodOldRecord(ByteReader& in, size_t rule_size);
    Result OnDataFilled() override;

private:
    int StoredForm() const;
    std::optional<Refusal> CheckPartners() const;
    Result SaveWithPartners();

    std::vector<FilterRule> rules_;
    ObjectId properties_ = kNoObject;
    ObjectId partners_ = kNoObject;
};

// Removes a strategy's properties or partners, unless the id has since been given to an object of another type.
Result RemoveCompanion(ObjectStore& store, ObjectId id, ObjectType type);

// Removes a stored strategy together with its properties and partners.
Result RemoveStrategy(const CFilter& strategy);

}  // namespace quorvane::console
