#pragma once

#include <string>
#include <vector>

#include "console/strategy/filter.h"
#include "console/strategy/filter_properties.h"

namespace quorvane::console {

// Brings the firewall strategies of a store of version 2.0 or 2.1 into the current form. Each keeps its id, name, notes
// and dates, and its rules as they are, complete or not.
//
// Only the version tells the forms apart, so the strategies and the version are written in one change: a conversion
// that is interrupted has not begun. A strategy that cannot take the current form keeps its own, marked with its
// version, so that it is never read in another.
class StoreConversion {
public:
    explicit StoreConversion(ObjectStore& store) : store_(store) {}

    // Prepares one strategy for Commit. What cannot be converted is noted in Failures and stays as it is.
    void ConvertStrategy(ObjectId id);
    // A failure is reported, and leaves the whole store as it was.
    Result Commit();

    const std::vector<std::string>& Failures() const { return failures_; }

private:
    template <typename Object>
    std::optional<Object> Read(ObjectId id);
    void Keep(ObjectId id, const std::string& reason);
    Result ReplaceFirstBlanks();

    ObjectStore& store_;
    const int version_ = store_.GetStoreVersion();
    std::vector<CFilterProperties> properties_;
    std::vector<CFilter> strategies_;
    std::vector<ObjectId> kept_;  // the objects left in their old form
    std::vector<std::string> failures_;
};

}  // namespace quorvane::console
