#pragma once

#include <string>

#include "console/shell/base_object.h"
#include "protocol/list_message.h"

namespace quorvane::console {

// What firewall and NAT strategies have in common: an author, two dates, and a label on the agent.
class StrategyBase : public CBaseObject {
public:
    static constexpr size_t kMaxName = 8;

    const std::string& GetAuthor() const { return author_; }
    void SetAuthor(std::string author) { author_ = std::move(author); }

    // Seconds since 1970. Every save is an update.
    uint32_t GetCreationDate() const { return created_; }
    uint32_t GetUpdateDate() const { return updated_; }

    StrategyLabel GetLabel() const { return {.name = GetName(), .updated = updated_, .created = created_}; }

    // Refuses a strategy that is too large for one record of the store.
    std::optional<Refusal> CheckSize() const;

protected:
    StrategyBase(ObjectStore& store, ObjectType type);

    void StampUpdate();
    void FillDates(ByteWriter& out) const;
    void DecodDates(ByteReader& in);

private:
    std::string author_;
    uint32_t created_;
    uint32_t updated_;
};

// Shows the refusal and gives its code.
Result ReportRefusal(const Refusal& refusal);

}  // namespace quorvane::console
