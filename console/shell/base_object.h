#pragma once

#include <optional>
#include <string>

#include "console/shell/object_store.h"
#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

namespace quorvane {
struct AgentRule;
}

namespace quorvane::console {

enum class RuleSide { Source, Destination };

struct AddressRange {
    uint32_t first = 0;
    uint32_t last = 0;

    bool operator==(const AddressRange&) const = default;
};

// What every stored object has: an id, a name, notes and one data record. An object is a working copy: it is new until
// it is loaded or applied, and the store sees its changes only when it is saved.
class CBaseObject {
public:
    virtual ~CBaseObject() = default;

    ObjectStore& Store() const { return *store_; }
    ObjectId GetId() const { return id_; }
    ObjectType GetType() const { return type_; }
    bool IsStored() const;

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::string GetNotes() const { return notes_.value_or(""); }
    void SetNotes(std::string notes) { notes_ = std::move(notes); }

    // Makes this a copy of the stored object `id`. A missing record leaves the defaults; one that is too short for its
    // layout gives BadData. An object whose stored lines end before their stated length is removed from the store.
    Result LoadObjectData(ObjectId id);

    // Stores the object under its name, with record and notes, in one change; a new object gets its id. Properties and
    // VPN partners without a name get a default one. Every failure is reported.
    virtual Result ApplyChanges();

    // Writes the data of a stored object, leaving its name and notes as they are. A failure to write is reported.
    Result SaveObjectData();

    // Why ApplyChanges would refuse the name, if it would.
    virtual std::optional<Refusal> CheckName() const;

    // An address object fills one side of the rule, a service its protocol and ports.
    virtual void FillAgentRule(RuleSide, AgentRule&) const {}

    // The addresses that an address object covers.
    virtual AddressRange GetAddressRange() const { return {}; }

    // The object's record. A reader that finds a bad field calls Fail; what lies behind the record is ignored.
    virtual void FillDataBuffer(ByteWriter& out) const = 0;
    virtual void DecodDataBuffer(ByteReader& in) = 0;

    // The list of spoofing-checked networks, which only a properties object has.
    virtual void FillSpoofingBuffer(ByteWriter&) const {}
    virtual void DecodSpoofingBuffer(ByteReader&) {}

protected:
    CBaseObject(ObjectStore& store, ObjectType type) : store_(&store), type_(type) {}
    CBaseObject(const CBaseObject&) = default;
    CBaseObject& operator=(const CBaseObject&) = default;

    // For data kept outside the record: called after each load, and within the change that saves the record.
    virtual void OnDataDecoded() {}
    virtual Result OnDataFilled() { return Result::Ok; }

    // Refuses a name that holds one of `characters`.
    std::optional<Refusal> CheckNameCharacters(std::string_view characters) const;

private:
    Result LoadRecord(RecordTag tag, void (CBaseObject::*decode)(ByteReader&));
    Result SaveRecord(RecordTag tag, void (CBaseObject::*fill)(ByteWriter&) const);
    void LoadNotes();
    Result SaveNotes();
    Result SaveEntry();

    ObjectStore* store_;
    ObjectId id_ = kNoObject;
    ObjectType type_;
    std::string name_;
    std::optional<std::string> notes_;
};

// The stored object `id`, or nothing if it is of another class or cannot be loaded.
template <typename Object>
std::optional<Object> LoadObject(ObjectStore& store, ObjectId id) {
    std::optional<Object> object(std::in_place, store);
    if (object->LoadObjectData(id) != Result::Ok) object.reset();
    return object;
}

}  // namespace quorvane::console
