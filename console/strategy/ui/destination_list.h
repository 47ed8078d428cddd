#pragma once

#include <memory>
#include <vector>

#include "console/shell/db_request.h"
#include "console/strategy/filter_properties.h"
#include "console/strategy/ui/entry_list.h"
#include "platform/gui/fields.h"

namespace quorvane::console {

// Edits the hosts to which an agent sends its alerts. They are typed as addresses or as names to look up.
class DestinationList : public EntryList {
public:
    explicit DestinationList(const std::vector<AlertDestination>& destinations);

    const std::vector<AlertDestination>& Entries() const { return entries_; }

private:
    explicit DestinationList(gui::TextField* host);

    void OnAdd() override;
    void OnRemoved(size_t index) override { entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(index)); }
    // By value: both belong to the lookup, which this ends.
    void OnLookupReply(std::string name, std::optional<LookupEntry> entry);
    void AddDestination(const AlertDestination& destination);
    void Append(const AlertDestination& destination);

    gui::TextField* host_;
    std::vector<AlertDestination> entries_;
    std::unique_ptr<CDBRequest> lookup_;
};

}  // namespace quorvane::console
