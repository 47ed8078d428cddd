#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QObject>

#include "console/shell/object_type.h"
#include "console/shell/result.h"
#include "console/shell/strategy_objects.h"
#include "platform/bytes.h"
#include "platform/ini_file.h"

namespace quorvane::console {

// The versions of the store that kept firewall strategies in older forms.
inline constexpr int kStoreVersion20 = 20;
inline constexpr int kStoreVersion21 = 21;
inline constexpr int kStoreVersion22 = 22;

struct ObjectEntry {
    ObjectId id = kNoObject;
    ObjectType type = ObjectType::None;
    std::string name;
};

// "DVDB.INI" among the console's own files.
std::filesystem::path ObjectStorePath();

// "Host17", "Agent3": the section that holds an object.
std::string MakeObjectSectionName(ObjectType type, ObjectId id);

// The file that holds the console's objects and settings. Any thread may use it.
//
// Whatever writes is a change (see Change): it is in the file when it returns Ok, and has left no trace otherwise.
class ObjectStore : public QObject {
    Q_OBJECT

public:
    // A reader, such as the database browser, never writes the file.
    enum class Access { ReadWrite, ReadOnly };

    explicit ObjectStore(std::filesystem::path path = ObjectStorePath());

    // Reads the file, or starts a new store if there is none. A store that did not open refuses every change.
    Result OpenObjectStore(Access access = Access::ReadWrite);
    const std::filesystem::path& Path() const { return path_; }

    // Runs the steps as one change: if all return Ok the file is replaced once, object table included. At the first
    // that fails, or if the file cannot be written, all they did is undone; what the store could not take is reported.
    // A change within a change is part of the outer one. The store is locked meanwhile, so steps must ask nothing.
    using Step = std::function<Result()>;
    Result Change(const Step& step);
    Result Change(std::initializer_list<Step> steps);
    Result SaveObjectTable();

    // The lowest id that is free and that no group or strategy still names; kNoObject if there is none.
    ObjectId NewObjectId();
    Result CreateObjectEntry(ObjectType type, const std::string& name, ObjectId& id);
    Result SetObjectName(ObjectId id, const std::string& name);
    Result RemoveObject(ObjectId id);

    // A stored group, strategy or properties object other than `except` whose own record cannot be read, and that may
    // therefore name any object; kNoObject if there is none.
    ObjectId FindUnreadableHolder(ObjectId except) const;

    bool IsObjectIdUsed(ObjectId id) const;
    // None, and an empty name, for an id that is not in use.
    ObjectType GetObjectType(ObjectId id) const;
    std::string GetObjectName(ObjectId id) const;
    ObjectEntry GetObjectEntry(ObjectId id) const { return {id, GetObjectType(id), GetObjectName(id)}; }

    // The named objects of some types, in the order of their ids.
    std::vector<ObjectEntry> ListObjects(std::span<const ObjectType> types) const;
    std::vector<ObjectEntry> ListObjects(ObjectType type) const { return ListObjects(std::span(&type, 1)); }
    // Both give kNoObject if there is none. Names are compared without regard to case.
    ObjectId FindObjectByName(std::string_view name, ObjectType type) const;
    ObjectId GetFirstObjectOfType(ObjectType type) const;

    // NotFound for a missing record, BadData if its lines hold fewer bytes than its length, DamagedRecord if its length
    // or line count is unreadable or disagrees with its lines. A record is read whole, however long.
    Result ReadObjectRecord(ObjectId id, RecordTag tag, Bytes& data) const;
    Result WriteObjectRecord(ObjectId id, RecordTag tag, ByteView data);
    Result DeleteObjectRecord(ObjectId id, RecordTag tag);

    // Plain keys of any section.
    std::optional<std::string> GetSetting(std::string_view section, std::string_view key) const;
    int64_t GetNumber(std::string_view section, std::string_view key, int64_t fallback) const;
    Result SetSetting(std::string_view section, std::string_view key, std::string_view value);
    Result SetNumber(std::string_view section, std::string_view key, int64_t value);

    // 22 for "VERSION_2.2"; 0 for a store that was never converted.
    int GetStoreVersion() const;
    Result SetStoreVersion();
    // The version whose form an object's record still has, when a conversion had to leave it so; 0 for an object in
    // the store's own form. Setting 0 takes the mark away.
    int GetObjectVersion(ObjectId id) const;
    Result SetObjectVersion(ObjectId id, int version);

    void SetStrategyObjects(std::unique_ptr<const StrategyObjects> objects) { strategy_objects_ = std::move(objects); }
    const StrategyObjects* GetStrategyObjects() const { return strategy_objects_.get(); }

signals:
    // Sent once the change is in the file.
    void ObjectSaved(quorvane::console::ObjectId id);
    void ObjectRemoved(quorvane::console::ObjectId id);

private:
    struct Contents {
        IniFile file;
        std::vector<ObjectEntry> table;  // indexed by id; its size is the id counter
    };

    Result LoadFile();
    Result StartObjectTable();
    Result ReadObjectTable();
    bool SaveFile();
    Result Commit(const Step& step, std::vector<ObjectId>& touched);
    Result ChangeObject(ObjectId id, const std::function<Result(const std::string& section)>& step);
    std::string SectionOf(ObjectId id) const;
    std::vector<ObjectId> NamedObjects(const ObjectEntry& holder);

    const std::filesystem::path path_;
    std::unique_ptr<const StrategyObjects> strategy_objects_;

    mutable std::recursive_mutex mutex_;
    Contents contents_;
    std::optional<Access> access_;              // nothing until the store is open
    std::vector<ObjectId>* touched_ = nullptr;  // the objects of the running change; null between changes
};

}  // namespace quorvane::console
