#pragma once

#include <optional>
#include <vector>

#include <QComboBox>

#include "console/strategy/filter_properties.h"
#include "console/strategy/ui/entry_list.h"

namespace quorvane::console {

// Edits the monitored networks of a strategy, or those of its spoofing control.
class NetworkList : public EntryList {
public:
    struct Kind {
        const char* adjective;  // in the refusals
        Buttons buttons;
        size_t limit;
        bool takes_typed_address;
    };

    NetworkList(const ObjectStore& store, const Kind& kind, const std::vector<NetworkRef>& entries);

    const std::vector<NetworkRef>& Entries() const { return entries_; }
    void SetEntries(const std::vector<NetworkRef>& entries);

private:
    NetworkList(const ObjectStore& store, const Kind& kind, QComboBox* chooser);

    void OnAdd() override;
    void OnRemoved(size_t index) override { entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(index)); }
    std::optional<NetworkRef> ChosenEntry() const;
    void Append(const NetworkRef& entry);
    void Offer(const NetworkRef& entry);
    std::string EntryText(const NetworkRef& entry) const;

    const ObjectStore& store_;
    Kind kind_;
    QComboBox* chooser_;
    std::vector<NetworkRef> offered_;  // in the chooser's order
    std::vector<NetworkRef> entries_;
};

}  // namespace quorvane::console
