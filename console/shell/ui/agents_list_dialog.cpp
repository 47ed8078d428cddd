#include "console/shell/ui/agents_list_dialog.h"

#include "console/shell/ui/agent_editor.h"

namespace quorvane::console {

CAgentsListDlg::CAgentsListDlg(ObjectStore& store, QWidget* parent)
    : CObjectListDlg(store, {ObjectType::Agent}, "Agents list", "objects.md#agents-list", parent, kUpkeepButtons,
                     kCancel) {
    EditButton()->setText("&Agent settings");
    AddObjectButton("Di&splay", [this](ObjectId agent) { emit AgentWindowWanted(agent); });
    FillList();
}

ObjectId CAgentsListDlg::EditObject(ObjectId id) {
    const ObjectId saved = RunObjectEditor<AgentEditor>(CAgent(Store()), id, this);
    if (saved != kNoObject) emit AgentWindowWanted(saved);
    return saved;
}

void CAgentsListDlg::OnSelect() {
    CObjectListDlg::OnSelect();
    if (HasOwner()) reject();
}

}  // namespace quorvane::console
