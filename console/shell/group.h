#pragma once

#include <vector>

#include "console/shell/base_object.h"

namespace quorvane::console {

// The numbers are those of the stored record.
enum class GroupKind : uint16_t { NetworkObjects = 1, Users = 2 };

// A named list of objects that a rule can use as its source or destination.
class CGroup : public CBaseObject {
public:
    // What the group holds, judged by its first member.
    enum class Content { Nothing, NetworkObjects, Users };

    explicit CGroup(ObjectStore& store, GroupKind kind = GroupKind::NetworkObjects)
        : CBaseObject(store, ObjectType::Group), kind_(kind) {}

    GroupKind GetKind() const { return kind_; }
    Content GetGroupType() const;
    const std::vector<ObjectId>& GetMembers() const { return members_; }

    // Why `candidate` may not join: it is the group itself (no text), or it or a member of it is in the group
    // already, at any depth.
    std::optional<Refusal> CheckMember(ObjectId candidate) const;
    // Appends a member that CheckMember admits, and gives its refusal otherwise.
    std::optional<Refusal> AddMember(ObjectId id);
    void RemoveMember(ObjectId id);
    void DropDeletedMembers();

    // Appends the members in order, those of a member group in its place. BadData for a group that is empty or holds
    // itself, IdNotInUse for a deleted member.
    Result ExpandMembers(std::vector<ObjectId>& members) const;

    // Appends one copy of `rule` for each expanded member, after `set_member(copy, id)`.
    template <typename Rule, typename SetMember>
    Result ExpandIntoRules(const Rule& rule, std::vector<Rule>& rules, SetMember set_member) const {
        std::vector<ObjectId> members;
        if (const Result result = ExpandMembers(members); result != Result::Ok) return result;
        for (const ObjectId member : members) set_member(rules.emplace_back(rule), member);
        return Result::Ok;
    }

    void FillDataBuffer(ByteWriter& out) const override;
    void DecodDataBuffer(ByteReader& in) override;

private:
    Result Expand(std::vector<ObjectId>& members, std::vector<ObjectId>& path) const;

    GroupKind kind_;
    std::vector<ObjectId> members_;
};

}  // namespace quorvane::console
