#include "console/strategy/conversion/store_conversion.h"

#include <fmt/format.h>

#include "console/strategy/conversion/old_filter.h"
#include "platform/text.h"

namespace quorvane::console {

template <typename Object>
std::optional<Object> StoreConversion::Read(ObjectId id) {
    // Loading removes an object whose record was cut off, and a conversion must lose nothing: a record that is
    // damaged in any way is left as it is.
    Bytes record;
    const RecordTag tag = GetObjectTypeRecord(store_.GetObjectType(id));
    const Result read = store_.ReadObjectRecord(id, tag, record);
    const bool is_damaged = read != Result::Ok && read != Result::NotFound;
    std::optional<Object> object = is_damaged ? std::nullopt : LoadObject<Object>(store_, id);
    if (!object) failures_.push_back(fmt::format("\"{}\": Its stored data cannot be read.", store_.GetObjectName(id)));
    return object;
}

void StoreConversion::Keep(ObjectId id, const std::string& reason) {
    kept_.push_back(id);
    failures_.push_back(fmt::format("\"{}\": {}", store_.GetObjectName(id), reason));
}

void StoreConversion::ConvertStrategy(ObjectId id) {
    if (store_.GetObjectVersion(id) == kStoreVersion22) return;  // saved since, in the current form
    std::optional<CFilter> strategy;
    if (version_ == kStoreVersion20) {
        strategy = Read<OldFilter>(id);
    } else {
        strategy = Read<OldFilter_NEW>(id);
    }
    if (!strategy) return kept_.push_back(id);

    // The properties are stored apart, and take the current form whether or not their strategy can; those that
    // cannot be read are left as they were, as the strategies are.
    if (const ObjectId named = strategy->GetPropertiesId(); store_.GetObjectType(named) == ObjectType::Properties) {
        if (const auto properties = Read<CFilterProperties>(named)) {
            properties_.push_back(*properties);
        } else {
            kept_.push_back(named);
        }
    }
    if (const std::optional<Refusal> refusal = strategy->CheckSize()) return Keep(id, refusal->text);
    strategies_.push_back(*strategy);
}

// Version 2.0 allowed blanks in a strategy's name, and its first blank becomes "_". Each takes its new name unless
// another strategy has the same name once all are renamed, whatever the order of their ids; a name that would clash
// is kept, and said.
Result StoreConversion::ReplaceFirstBlanks() {
    const std::vector<ObjectEntry> strategies = store_.ListObjects(ObjectType::Filter);
    std::vector<std::string> names;
    for (const ObjectEntry& strategy : strategies) {
        std::string& name = names.emplace_back(strategy.name);
        if (const size_t blank = name.find(' '); blank != std::string::npos) name[blank] = '_';
    }
    // A name kept for a clash may in turn be the new name of another.
    for (bool kept_one = true; kept_one;) {
        kept_one = false;
        for (size_t one = 0; one < names.size(); ++one) {
            if (names[one] == strategies[one].name) continue;
            for (size_t other = 0; other < names.size(); ++other) {
                if (other == one || !EqualIgnoringCase(names[other], names[one])) continue;
                failures_.push_back(
                    fmt::format("\"{}\": The name keeps its blank: \"{}\" is the name of another "
                                "strategy.",
                                strategies[one].name, names[one]));
                names[one] = strategies[one].name;
                kept_one = true;
                break;
            }
        }
    }
    for (size_t one = 0; one < names.size(); ++one)
        if (names[one] != strategies[one].name)
            if (const Result result = store_.SetObjectName(strategies[one].id, names[one]); result != Result::Ok)
                return result;
    return Result::Ok;
}

Result StoreConversion::Commit() {
    return store_.Change([this] {
        // First, so that the strategies are saved as in a store of the current version.
        if (const Result result = store_.SetStoreVersion(); result != Result::Ok) return result;
        for (CFilterProperties& properties : properties_)
            if (const Result result = properties.SaveObjectData(); result != Result::Ok) return result;
        for (CFilter& strategy : strategies_)
            if (const Result result = strategy.SaveObjectData(); result != Result::Ok) return result;
        for (const ObjectId id : kept_)
            if (const Result result = store_.SetObjectVersion(id, version_); result != Result::Ok) return result;
        return version_ == kStoreVersion20 ? ReplaceFirstBlanks() : Result::Ok;
    });
}

}  // namespace quorvane::console
