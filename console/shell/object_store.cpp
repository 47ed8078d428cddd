#include "console/shell/object_store.h"

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <utility>

#include <fmt/format.h>

#include "console/shell/group.h"
#include "console/shell/messages.h"
#include "console/shell/record_lines.h"
#include "platform/files.h"
#include "platform/installation.h"
#include "platform/text.h"

namespace quorvane::console {
namespace {

constexpr size_t kMaxIdCounter = 4999;
constexpr std::string_view kHeaderSection = "GlobalPropert0";
constexpr std::string_view kIdCounterKey = "wMaxObjIDVal";
constexpr std::string_view kNameKey = "ObjectName";
constexpr std::string_view kVersionSection = "VersionNumber";
constexpr std::string_view kVersionKey = "Version";
constexpr std::string_view kVersionPrefix = "VERSION_";
// The objects whose records name other objects.
constexpr ObjectType kHolders[] = {ObjectType::Group, ObjectType::Filter, ObjectType::NatStrategy,
                                   ObjectType::Properties};

// "VERSION_2.1" is 21.
int VersionNumber(std::string text) {
    text.erase(0, kVersionPrefix.size());
    std::erase(text, '.');
    return QByteArray::fromStdString(text).toInt();
}

std::string VersionText(int version) {
    return fmt::format("{}{}.{}", kVersionPrefix, version / 10, version % 10);
}

// The failures that are the store's own, which no step has explained to the administrator.
constexpr Result kReportedFailures[] = {Result::StoreNotWritten, Result::RecordTooLarge, Result::InvalidValue,
                                        Result::NoFreeId};

}  // namespace

std::filesystem::path ObjectStorePath() {
    return DesktopFileDir() / "DVDB.INI";
}

std::string MakeObjectSectionName(ObjectType type, ObjectId id) {
    return fmt::format("{}{}", GetObjectTypeSection(type), id);
}

ObjectStore::ObjectStore(std::filesystem::path path) : path_(std::move(path)) {
    qRegisterMetaType<ObjectId>("quorvane::console::ObjectId");
}

Result ObjectStore::OpenObjectStore(Access access) {
    const std::scoped_lock lock(mutex_);
    access_.reset();
    contents_ = {};
    if (const Result result = LoadFile(); result != Result::Ok) return result;
    const bool is_new = contents_.file.GetInt(kHeaderSection, kIdCounterKey, 0) == 0;
    if (const Result result = is_new ? StartObjectTable() : ReadObjectTable(); result != Result::Ok) return result;
    access_ = access;
    if (access == Access::ReadOnly) return Result::Ok;
    if (is_new) return SaveFile() ? Result::Ok : Result::StoreNotWritten;
    OpenErrorLog(GetSetting("Dravensk", "log").value_or(""));
    return Result::Ok;
}

Result ObjectStore::LoadFile() {
    const std::optional<Bytes> bytes = ReadFile(path_);
    if (!bytes) return errno == ENOENT ? Result::Ok : Result::StoreUnreadable;
    const std::string_view text = AsText(*bytes);
    contents_.file = IniFile::Parse(text);
    const bool is_other_text =
        text.find('\0') != std::string_view::npos || (contents_.file.Sections().empty() && !Trim(text).empty());
    return is_other_text ? Result::StoreUnreadable : Result::Ok;
}

Result ObjectStore::StartObjectTable() {
    // Objects without a table mean damage, and new objects would overwrite them.
    for (const std::string& section : contents_.file.Sections())
        if (contents_.file.Get(section, kNameKey)) return Result::BadObjectTable;
    contents_.table = {{0, ObjectType::StoreHeader, ""}};
    return Result::Ok;
}

Result ObjectStore::ReadObjectTable() {
    const int64_t counter = contents_.file.GetInt(kHeaderSection, kIdCounterKey, 0);
    Bytes types;
    if (ReadRecordLines(contents_.file, kHeaderSection, RecordTag::ObjectTable, types) != Result::Ok || counter < 0 ||
        std::cmp_greater(counter, kMaxIdCounter) || types.size() > kMaxIdCounter)
        return Result::BadObjectTable;

    // A counter that is too low must not make the objects beyond it free.
    types.resize(std::max<size_t>(counter, types.size()));
    types.front() = static_cast<uint8_t>(ObjectType::StoreHeader);
    for (size_t index = 0; index < types.size(); ++index) {
        const auto id = static_cast<ObjectId>(index);
        const ObjectType type{types[index]};
        const std::string name =
            IsValidObjectType(type) ? GetSetting(MakeObjectSectionName(type, id), kNameKey).value_or("") : "";
        contents_.table.push_back({id, type, name});  // whole: a name too long to keep is refused when saved
    }
    return Result::Ok;
}

bool ObjectStore::SaveFile() {
    Bytes types;
    for (const ObjectEntry& entry : contents_.table) types.push_back(static_cast<uint8_t>(entry.type));
    contents_.file.Set(kHeaderSection, kIdCounterKey, std::to_string(types.size()));
    WriteRecordLines(contents_.file, kHeaderSection, RecordTag::ObjectTable, types);
    // It holds the agents' keys.
    return contents_.file.Save(path_, FileAccess::OwnerOnly);
}

Result ObjectStore::Change(const Step& step) {
    std::unique_lock lock(mutex_);
    if (touched_) return step();
    if (access_ != Access::ReadWrite) return Result::StoreNotWritten;
    std::vector<ObjectId> touched;
    const Result result = Commit(step, touched);
    lock.unlock();

    if (result == Result::Ok) {
        for (const ObjectId id : touched) emit IsObjectIdUsed(id) ? ObjectSaved(id) : ObjectRemoved(id);
    } else if (std::ranges::count(kReportedFailures, result) != 0) {
        ReportMessage(Report::Stop, fmt::format("{}\n{}", LoadErrorString(result), path_.string()));
    }
    return result;
}

Result ObjectStore::Change(std::initializer_list<Step> steps) {
    return Change([steps] {
        for (const Step& step : steps)
            if (const Result result = step(); result != Result::Ok) return result;
        return Result::Ok;
    });
}

Result ObjectStore::Commit(const Step& step, std::vector<ObjectId>& touched) {
    Contents before = contents_;
    touched_ = &touched;
    Result result = step();
    touched_ = nullptr;
    if (result == Result::Ok && !SaveFile()) result = Result::StoreNotWritten;
    if (result != Result::Ok) contents_ = std::move(before);
    return result;
}

Result ObjectStore::ChangeObject(ObjectId id, const std::function<Result(const std::string& section)>& step) {
    return Change([&] {
        if (id == 0 || GetObjectType(id) == ObjectType::None) return Result::InvalidObject;
        if (std::ranges::count(*touched_, id) == 0) touched_->push_back(id);
        return step(SectionOf(id));
    });
}

std::string ObjectStore::SectionOf(ObjectId id) const {
    return MakeObjectSectionName(GetObjectType(id), id);
}

Result ObjectStore::SaveObjectTable() {
    return Change([] { return Result::Ok; });
}

std::vector<ObjectId> ObjectStore::NamedObjects(const ObjectEntry& holder) {
    if (holder.type == ObjectType::Group) {
        if (const std::optional<CGroup> group = LoadObject<CGroup>(*this, holder.id)) return group->GetMembers();
    } else if (strategy_objects_) {
        return strategy_objects_->NamedObjects(*this, holder.id, holder.type);
    }
    return {};
}

ObjectId ObjectStore::FindUnreadableHolder(ObjectId except) const {
    for (const ObjectEntry& holder : ListObjects(kHolders)) {
        Bytes record;
        const Result read = ReadObjectRecord(holder.id, GetObjectTypeRecord(holder.type), record);
        if (holder.id != except && read != Result::Ok && read != Result::NotFound) return holder.id;
    }
    return kNoObject;
}

ObjectId ObjectStore::NewObjectId() {
    const std::scoped_lock lock(mutex_);
    // A rule or group that still names a deleted object must not come to mean a new one.
    std::bitset<size_t{kNoObject} + 1> named;
    for (const ObjectEntry& holder : ListObjects(kHolders))
        for (const ObjectId id : NamedObjects(holder)) named.set(id);
    for (ObjectId id = 1; id < kMaxIdCounter; ++id)
        if (!named[id] && !IsObjectIdUsed(id)) return id;
    return kNoObject;
}

Result ObjectStore::CreateObjectEntry(ObjectType type, const std::string& name, ObjectId& id) {
    return Change([&] {
        if (!IsValidObjectType(type)) return Result::InvalidObject;
        if (FindObjectByName(name, type) != kNoObject) return Result::NameExists;
        const ObjectId new_id = NewObjectId();
        if (new_id == kNoObject) return Result::NoFreeId;
        id = new_id;
        if (id >= contents_.table.size()) contents_.table.resize(id + 1);
        contents_.table[id] = {id, type, ""};
        contents_.file.RemoveSection(SectionOf(id));  // whatever an earlier holder of the id left
        return SetObjectName(id, name);
    });
}

Result ObjectStore::SetObjectName(ObjectId id, const std::string& name) {
    return ChangeObject(id, [&](const std::string& section) {
        contents_.table[id].name = name;
        return SetSetting(section, kNameKey, name);
    });
}

Result ObjectStore::RemoveObject(ObjectId id) {
    return ChangeObject(id, [&](const std::string& section) {
        contents_.file.RemoveSection(section);
        contents_.table[id] = {};
        if (id + 1u == contents_.table.size()) contents_.table.pop_back();
        return Result::Ok;
    });
}

bool ObjectStore::IsObjectIdUsed(ObjectId id) const {
    const std::scoped_lock lock(mutex_);
    return id < contents_.table.size() && contents_.table[id].type != ObjectType::None;
}

ObjectType ObjectStore::GetObjectType(ObjectId id) const {
    const std::scoped_lock lock(mutex_);
    return IsObjectIdUsed(id) && IsValidObjectType(contents_.table[id].type) ? contents_.table[id].type
                                                                             : ObjectType::None;
}

std::string ObjectStore::GetObjectName(ObjectId id) const {
    const std::scoped_lock lock(mutex_);
    return IsObjectIdUsed(id) ? contents_.table[id].name : "";
}

std::vector<ObjectEntry> ObjectStore::ListObjects(std::span<const ObjectType> types) const {
    const std::scoped_lock lock(mutex_);
    std::vector<ObjectEntry> objects;
    for (const ObjectEntry& entry : contents_.table)
        if (!entry.name.empty() && std::ranges::count(types, entry.type) != 0) objects.push_back(entry);
    return objects;
}

ObjectId ObjectStore::FindObjectByName(std::string_view name, ObjectType type) const {
    const std::scoped_lock lock(mutex_);
    for (const ObjectEntry& entry : contents_.table)
        if (entry.type == type && !name.empty() && EqualIgnoringCase(entry.name, name)) return entry.id;
    return kNoObject;
}

ObjectId ObjectStore::GetFirstObjectOfType(ObjectType type) const {
    const std::vector<ObjectEntry> objects = ListObjects(type);
    return objects.empty() ? kNoObject : objects.front().id;
}

Result ObjectStore::ReadObjectRecord(ObjectId id, RecordTag tag, Bytes& data) const {
    const std::scoped_lock lock(mutex_);
    if (GetObjectType(id) == ObjectType::None) return Result::InvalidObject;
    return ReadRecordLines(contents_.file, SectionOf(id), tag, data);
}

Result ObjectStore::WriteObjectRecord(ObjectId id, RecordTag tag, ByteView data) {
    return ChangeObject(
        id, [&](const std::string& section) { return WriteRecordLines(contents_.file, section, tag, data); });
}

Result ObjectStore::DeleteObjectRecord(ObjectId id, RecordTag tag) {
    return ChangeObject(id, [&](const std::string& section) {
        DeleteRecordLines(contents_.file, section, tag);
        return Result::Ok;
    });
}

std::optional<std::string> ObjectStore::GetSetting(std::string_view section, std::string_view key) const {
    const std::scoped_lock lock(mutex_);
    return contents_.file.Get(section, key);
}

int64_t ObjectStore::GetNumber(std::string_view section, std::string_view key, int64_t fallback) const {
    const std::scoped_lock lock(mutex_);
    return contents_.file.GetInt(section, key, fallback);
}

Result ObjectStore::SetSetting(std::string_view section, std::string_view key, std::string_view value) {
    return Change([&] { return contents_.file.Set(section, key, value) ? Result::Ok : Result::InvalidValue; });
}

Result ObjectStore::SetNumber(std::string_view section, std::string_view key, int64_t value) {
    return SetSetting(section, key, std::to_string(value));
}

int ObjectStore::GetStoreVersion() const {
    return VersionNumber(GetSetting(kVersionSection, kVersionKey).value_or(""));
}

Result ObjectStore::SetStoreVersion() {
    return SetSetting(kVersionSection, kVersionKey, VersionText(kStoreVersion22));
}

int ObjectStore::GetObjectVersion(ObjectId id) const {
    const std::scoped_lock lock(mutex_);
    if (GetObjectType(id) == ObjectType::None) return 0;
    return VersionNumber(contents_.file.Get(SectionOf(id), kVersionKey).value_or(""));
}

Result ObjectStore::SetObjectVersion(ObjectId id, int version) {
    return ChangeObject(id, [&](const std::string& section) {
        if (version != 0)
            return contents_.file.Set(section, kVersionKey, VersionText(version)) ? Result::Ok : Result::InvalidValue;
        contents_.file.Remove(section, kVersionKey);
        return Result::Ok;
    });
}

}  // namespace quorvane::console
