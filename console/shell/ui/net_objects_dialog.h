#pragma once

#include "console/shell/address_objects.h"
#include "console/shell/group.h"
#include "console/shell/ui/category_list_dialog.h"

namespace quorvane::console {

// User groups are offered where both groups and users are.
enum class NetObjectKind { Hosts = 1, Ranges = 2, Networks = 4, Groups = 8, Users = 16 };
Q_DECLARE_FLAGS(NetObjectKinds, NetObjectKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(NetObjectKinds)

inline constexpr NetObjectKinds kAddressObjects =
    NetObjectKind::Hosts | NetObjectKind::Ranges | NetObjectKind::Networks;
inline constexpr NetObjectKinds kAllNetObjects = kAddressObjects | NetObjectKind::Groups | NetObjectKind::Users;

// The "Network objects" list.
class CNetObjectsDlg : public CategoryListDlg {
    Q_OBJECT

public:
    // Only address objects within `network` are listed, or can be made from here.
    CNetObjectsDlg(ObjectStore& store, QWidget* parent, NetObjectKinds kinds = kAllNetObjects,
                   ListButtons buttons = kUpkeepButtons, GlobalNetwork network = {});

protected:
    bool Shows(const ObjectEntry& object) const override;
    void FillList() override;

private:
    Category GroupCategory(GroupKind kind, Category category);

    const GlobalNetwork network_;
};

}  // namespace quorvane::console
