#include "console/shell/group.h"

#include <algorithm>
#include <set>

#include <fmt/printf.h>

namespace quorvane::console {
namespace {

// Adds `id` and, if it is a group, all that it holds at any depth.
void CollectContents(ObjectStore& store, ObjectId id, std::set<ObjectId>& contents) {
    if (!contents.insert(id).second) return;
    if (const std::optional<CGroup> group = LoadObject<CGroup>(store, id))
        for (const ObjectId member : group->GetMembers()) CollectContents(store, member, contents);
}

}  // namespace

CGroup::Content CGroup::GetGroupType() const {
    if (members_.empty()) return Content::Nothing;
    return Store().GetObjectType(members_.front()) == ObjectType::User ? Content::Users : Content::NetworkObjects;
}

std::optional<Refusal> CGroup::CheckMember(ObjectId candidate) const {
    if (!Store().IsObjectIdUsed(candidate)) return Refusal{Result::IdNotInUse, ""};
    std::set<ObjectId> joining;
    CollectContents(Store(), candidate, joining);
    if (joining.contains(GetId())) return Refusal{Result::AlreadyInGroup, ""};

    std::set<ObjectId> held;
    for (const ObjectId member : members_) CollectContents(Store(), member, held);
    const auto shared = held.contains(candidate) ? joining.find(candidate) : std::ranges::find_first_of(joining, held);
    if (shared == joining.end()) return std::nullopt;
    return Refusal{Result::AlreadyInGroup,
                   fmt::sprintf("Object \"%s\" already exists in the group.", Store().GetObjectName(*shared))};
}

std::optional<Refusal> CGroup::AddMember(ObjectId id) {
    std::optional<Refusal> refusal = CheckMember(id);
    if (!refusal) members_.push_back(id);
    return refusal;
}

void CGroup::RemoveMember(ObjectId id) {
    std::erase(members_, id);
}

void CGroup::DropDeletedMembers() {
    std::erase_if(members_, [this](ObjectId member) { return Store().GetObjectName(member).empty(); });
}

Result CGroup::ExpandMembers(std::vector<ObjectId>& members) const {
    std::vector<ObjectId> path;
    return Expand(members, path);
}

Result CGroup::Expand(std::vector<ObjectId>& members, std::vector<ObjectId>& path) const {
    if (members_.empty() || std::ranges::count(path, GetId()) != 0) return Result::BadData;
    path.push_back(GetId());
    for (const ObjectId member : members_) {
        if (!Store().IsObjectIdUsed(member)) return Result::IdNotInUse;
        if (Store().GetObjectType(member) != ObjectType::Group) {
            members.push_back(member);
            continue;
        }
        CGroup inner(Store());
        if (const Result result = inner.LoadObjectData(member); result != Result::Ok) return result;
        if (const Result result = inner.Expand(members, path); result != Result::Ok) return result;
    }
    path.pop_back();
    return Result::Ok;
}

void CGroup::FillDataBuffer(ByteWriter& out) const {
    for (const ObjectId member : members_) out.U16(member);
    out.U16(static_cast<uint16_t>(kind_));
}

void CGroup::DecodDataBuffer(ByteReader& in) {
    members_.clear();
    while (in.Remaining() >= sizeof(ObjectId) + sizeof(GroupKind)) members_.push_back(in.U16());
    kind_ = GroupKind{in.U16()};
}

}  // namespace quorvane::console
