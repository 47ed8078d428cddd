#include "console/strategy/conversion/store_conversion.h"

#include <fmt/format.h>

#include "console/strategy/conversion/old_filter.h"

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

// Version 2.0 allowed blanks in a strategy's name.
Result StoreConversion::ReplaceFirstBlank(ObjectId strategy) {
    std::string name = store_.GetObjectName(strategy);
    const size_t blank = name.find(' ');
    if (blank == std::string::npos) return Result::Ok;
    name[blank] = '_';
    const bool is_taken = store_.FindObjectByName(name, ObjectType::Filter) != kNoObject;
    return is_taken ? Result::Ok : store_.SetObjectName(strategy, name);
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
        if (version_ == kStoreVersion20) {
            for (const ObjectEntry& strategy : store_.ListObjects(ObjectType::Filter))
                if (const Result result = ReplaceFirstBlank(strategy.id); result != Result::Ok) return result;
        }
        return Result::Ok;
    });
}

}  // namespace quorvane::console
