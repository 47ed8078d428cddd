#include "console/shell/ui/net_objects_dialog.h"

#include <algorithm>

#include <fmt/printf.h>

#include "console/shell/ui/group_editor.h"
#include "console/shell/ui/host_editor.h"
#include "console/shell/ui/network_editors.h"
#include "console/shell/ui/user_editor.h"
#include "platform/address.h"

namespace quorvane::console {
namespace {

// A group that cannot be read is listed with the ordinary ones, so that it can be deleted.
GroupKind StoredGroupKind(ObjectStore& store, ObjectId id) {
    const std::optional<CGroup> group = LoadObject<CGroup>(store, id);
    return group && group->GetKind() == GroupKind::Users ? GroupKind::Users : GroupKind::NetworkObjects;
}

}  // namespace

CNetObjectsDlg::CNetObjectsDlg(ObjectStore& store, QWidget* parent, NetObjectKinds kinds, ListButtons buttons,
                               GlobalNetwork network)
    : CategoryListDlg(store,
                      {ObjectType::Host, ObjectType::Range, ObjectType::Network, ObjectType::Group, ObjectType::User},
                      "Network objects", "New object", "objects.md#network-objects", parent, buttons),
      network_(network) {
    AddCategory({"H&ost", "Hos&t", "host", kinds.testFlag(NetObjectKind::Hosts), OfType(ObjectType::Host),
                 [this](ObjectId id) { return RunObjectEditor<HostEditor>(CHost(Store()), id, this, network_); }});
    AddCategory({"&Range", "Range", "range", kinds.testFlag(NetObjectKind::Ranges), OfType(ObjectType::Range),
                 [this](ObjectId id) { return RunObjectEditor<RangeEditor>(CRange(Store()), id, this, network_); }});
    AddCategory(
        {"Networ&k", "Net&work", "network", kinds.testFlag(NetObjectKind::Networks), OfType(ObjectType::Network),
         [this](ObjectId id) { return RunObjectEditor<NetworkEditor>(CNetWork(Store()), id, this, network_); }});
    AddCategory(
        GroupCategory(GroupKind::NetworkObjects, {"&Group", "Group", "group", kinds.testFlag(NetObjectKind::Groups)}));
    AddCategory({"&User", "User", "user", kinds.testFlag(NetObjectKind::Users), OfType(ObjectType::User),
                 [this](ObjectId id) { return RunObjectEditor<UserEditor>(CUser(Store()), id, this); }});
    AddCategory(GroupCategory(GroupKind::Users,
                              {"User grou&p", "User group", "user_group", kinds.testFlag(NetObjectKind::Users)}));
    FillList();
}

CategoryListDlg::Category CNetObjectsDlg::GroupCategory(GroupKind kind, Category category) {
    category.holds = [this, kind](const ObjectEntry& object) {
        return object.type == ObjectType::Group && StoredGroupKind(Store(), object.id) == kind;
    };
    category.edit = [this, kind](ObjectId id) { return RunObjectEditor<GroupEditor>(CGroup(Store(), kind), id, this); };
    return category;
}

bool CNetObjectsDlg::Shows(const ObjectEntry& object) const {
    if (!CategoryListDlg::Shows(object)) return false;
    const std::unique_ptr<CBaseObject> addresses = network_.mask != 0 ? LoadAddressObject(Store(), object.id) : nullptr;
    return !addresses || network_.Contains(addresses->GetAddressRange());
}

void CNetObjectsDlg::FillList() {
    CategoryListDlg::FillList();
    const auto is_ticked = [this](const ObjectEntry& object) { return CategoryListDlg::Shows(object); };
    if (List().topLevelItemCount() == 0 && std::ranges::any_of(ObjectsOfListedTypes(), is_ticked)) {
        ReportMessage(Report::Stop,
                      fmt::sprintf("No object has been defined on network \"%s\".\n\t Define an object now.",
                                   hostadtoa(network_.address)));
    }
}

}  // namespace quorvane::console
