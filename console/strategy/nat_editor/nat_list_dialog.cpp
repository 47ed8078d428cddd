#include "console/strategy/nat_editor/nat_list_dialog.h"

#include "console/strategy/nat_editor/nat_editor.h"

namespace quorvane::console {

CNATStrgListDlg::CNATStrgListDlg(ObjectStore& store, QWidget* parent)
    : CObjectListDlg(store, {ObjectType::NatStrategy}, "NAT Strategy list", "nat.md#nat-strategy-list", parent) {
    FillList();
}

ObjectId CNATStrgListDlg::EditObject(ObjectId id) {
    return RunObjectEditor<NatEditor>(CNATStrg(Store()), id, this);
}

}  // namespace quorvane::console
