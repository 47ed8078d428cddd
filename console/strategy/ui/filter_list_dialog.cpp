#include "console/strategy/ui/filter_list_dialog.h"

#include "console/strategy/ui/filter_editor.h"

namespace quorvane::console {

CFilterListDlg::CFilterListDlg(ObjectStore& store, AgentAccess agents, QWidget* parent)
    : CObjectListDlg(store, {ObjectType::Filter}, "Firewall strategy list", "strategies.md#firewall-strategy-list",
                     parent),
      agents_(std::move(agents)) {
    FillList();
}

ObjectId CFilterListDlg::EditObject(ObjectId id) {
    return EditStrategy(Store(), id, agents_, this);
}

// Only its record tells which companions go with a strategy, so one that cannot be read stays.
void CFilterListDlg::DeleteObject(ObjectId id) {
    CFilter strategy(Store());
    if (LoadForEditing(strategy, id)) RemoveStrategy(strategy);
}

}  // namespace quorvane::console
