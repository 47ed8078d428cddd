#include "console/shell/base_object.h"

#include <algorithm>

#include <fmt/printf.h>

#include "console/shell/messages.h"
#include "platform/text.h"

namespace quorvane::console {
namespace {

// These names must also be fit to name a file on an agent.
constexpr ObjectType kTypesNamedLikeFiles[] = {ObjectType::Filter, ObjectType::NatStrategy, ObjectType::ProtocolService,
                                               ObjectType::TcpService, ObjectType::UdpService};
constexpr std::string_view kNotInFileNames = " \"*+,./:;<=>?[\\]|";
constexpr std::string_view kDeviceNames[] = {"AUX", "CLOCK$", "COM1", "COM2", "CON", "LPT1", "LPT2", "NUL", "PRN"};

bool GetsDefaultName(ObjectType type) {
    return type == ObjectType::Properties || type == ObjectType::VpnPartners;
}

Refusal RefuseWith(Result code) {
    return {code, LoadErrorString(code)};
}

}  // namespace

bool CBaseObject::IsStored() const {
    return store_->GetObjectType(id_) == type_;
}

Result CBaseObject::LoadObjectData(ObjectId id) {
    if (!store_->IsObjectIdUsed(id)) return Result::IdNotInUse;
    const ObjectType type = store_->GetObjectType(id);
    if (GetObjectTypeRecord(type) != GetObjectTypeRecord(type_)) return Result::InvalidObject;
    id_ = id;
    type_ = type;
    name_ = store_->GetObjectName(id);
    if (name_.empty()) return Result::NotFound;

    LoadNotes();
    Result result = LoadRecord(GetObjectTypeRecord(type_), &CBaseObject::DecodDataBuffer);
    if (result == Result::Ok && type_ == ObjectType::Properties)
        result = LoadRecord(RecordTag::SpoofingNetworks, &CBaseObject::DecodSpoofingBuffer);
    if (result == Result::Ok) OnDataDecoded();
    return result;
}

Result CBaseObject::LoadRecord(RecordTag tag, void (CBaseObject::*decode)(ByteReader&)) {
    Bytes data;
    const Result result = store_->ReadObjectRecord(id_, tag, data);
    if (result == Result::NotFound) return Result::Ok;
    // Nothing can be made of an object whose own record was cut off, unless a conversion left it in an older form:
    // then it stays as it was, as the conversion said it would. A record whose length or line count is damaged is
    // kept too: its lines may all be there.
    if (result == Result::BadData && tag == GetObjectTypeRecord(type_)) {
        const int form = store_->GetObjectVersion(id_);
        if (form == 0 || form == kStoreVersion22) store_->RemoveObject(id_);
    }
    if (result != Result::Ok) return result;
    ByteReader in(data);
    (this->*decode)(in);
    return in.Ok() ? Result::Ok : Result::BadData;
}

void CBaseObject::LoadNotes() {
    notes_.reset();
    if (Bytes data; store_->ReadObjectRecord(id_, RecordTag::Notes, data) == Result::Ok)
        notes_ = ByteReader(data).Text(data.size());
}

std::optional<Refusal> CBaseObject::CheckName() const {
    if (name_.empty() && GetsDefaultName(type_)) return std::nullopt;
    if (Trim(name_).empty()) return RefuseWith(Result::NoName);
    if (name_.size() > kMaxObjectName)
        return Refusal{Result::InvalidName, fmt::format("The name \"{}\" is longer than {} characters. Choose a "
                                                        "shorter name.",
                                                        name_, kMaxObjectName)};
    if (std::ranges::any_of(name_, [](uint8_t byte) { return byte < ' '; })) return RefuseWith(Result::InvalidName);
    if (std::ranges::count(kTypesNamedLikeFiles, type_) != 0) {
        if (auto refusal = CheckNameCharacters(kNotInFileNames)) return refusal;
        if (std::ranges::any_of(kDeviceNames,
                                [&](std::string_view device) { return EqualIgnoringCase(name_, device); }))
            return RefuseWith(Result::InvalidName);
    }
    if (IsStored() && name_ == store_->GetObjectName(id_)) return std::nullopt;
    const ObjectId namesake = store_->FindObjectByName(Trim(name_), type_);
    if (namesake != kNoObject && namesake != id_)
        return Refusal{Result::NameExists, fmt::sprintf("Object \"%s\" already exists. Choose another name.", name_)};
    return std::nullopt;
}

std::optional<Refusal> CBaseObject::CheckNameCharacters(std::string_view characters) const {
    const size_t position = name_.find_first_of(characters);
    if (position == std::string::npos) return std::nullopt;
    return Refusal{Result::ForbiddenCharacter,
                   fmt::sprintf("The character ' %c ' may not be used in the object name.", name_[position])};
}

Result CBaseObject::ApplyChanges() {
    if (const std::optional<Refusal> refusal = CheckName()) {
        ReportMessage(Report::Stop, refusal->text);
        return refusal->code;
    }
    const ObjectId id_before = id_;
    const std::string name_before = name_;
    const Result result = store_->Change({
        [this] { return SaveEntry(); },
        [this] { return SaveObjectData(); },
        [this] { return SaveNotes(); },
    });
    if (result != Result::Ok) {
        id_ = id_before;
        name_ = name_before;
    }
    return result;
}

Result CBaseObject::SaveEntry() {
    // The file keeps no blanks around a value.
    name_ = std::string(Trim(name_));
    if (name_.empty())
        name_ = fmt::format("Obj{}{}", GetObjectTypeCode(type_), IsStored() ? id_ : store_->NewObjectId());
    return IsStored() ? store_->SetObjectName(id_, name_) : store_->CreateObjectEntry(type_, name_, id_);
}

Result CBaseObject::SaveObjectData() {
    return store_->Change({
        [this] { return IsStored() ? Result::Ok : Result::IdNotInUse; },
        [this] { return SaveRecord(GetObjectTypeRecord(type_), &CBaseObject::FillDataBuffer); },
        [this] { return SaveRecord(RecordTag::SpoofingNetworks, &CBaseObject::FillSpoofingBuffer); },
        [this] { return OnDataFilled(); },
    });
}

Result CBaseObject::SaveRecord(RecordTag tag, void (CBaseObject::*fill)(ByteWriter&) const) {
    ByteWriter out;
    (this->*fill)(out);
    return out.Size() == 0 ? store_->DeleteObjectRecord(id_, tag) : store_->WriteObjectRecord(id_, tag, out.View());
}

Result CBaseObject::SaveNotes() {
    if (!notes_) return Result::Ok;
    return store_->WriteObjectRecord(id_, RecordTag::Notes, ByteWriter().TerminatedText(*notes_).View());
}

}  // namespace quorvane::console
