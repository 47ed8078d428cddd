#pragma once

#include "console/shell/ui/object_list_dialog.h"
#include "console/strategy/ui/agent_access.h"

namespace quorvane::console {

// The "Firewall strategy list".
class CFilterListDlg : public CObjectListDlg {
public:
    CFilterListDlg(ObjectStore& store, AgentAccess agents, QWidget* parent);

private:
    ObjectId EditObject(ObjectId id) override;
    void DeleteObject(ObjectId id) override;

    const AgentAccess agents_;
};

}  // namespace quorvane::console
