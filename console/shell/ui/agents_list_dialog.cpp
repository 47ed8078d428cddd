#include "console/shell/ui/agents_list_dialog.h"

#include "console/shell/ui/agent_editor.h"
#include "platform/keys.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {

CAgentsListDlg::CAgentsListDlg(ObjectStore& store, QWidget* parent)
    : CObjectListDlg(store, {ObjectType::Agent}, "Agents list", "objects.md#agents-list", parent, kUpkeepButtons,
                     kCancel) {
    EditButton()->setText("&Agent settings");
    AddObjectButton("Di&splay", [this](ObjectId agent) { emit AgentWindowWanted(agent); });
    FillList();
}

ObjectId CAgentsListDlg::EditObject(ObjectId id) {
    // A new agent would otherwise start without a key, and nothing would say why.
    if (std::string problem; id == kNoObject && !LoadSharedKeys(problem)) ShowWarning(problem);
    const ObjectId saved = RunObjectEditor<AgentEditor>(CAgent(Store()), id, this);
    if (saved != kNoObject) emit AgentWindowWanted(saved);
    return saved;
}

}  // namespace quorvane::console
