#pragma once

#include "console/shell/ui/object_list_dialog.h"

namespace quorvane::console {

// The "Agents list".
class CAgentsListDlg : public CObjectListDlg {
    Q_OBJECT

public:
    CAgentsListDlg(ObjectStore& store, QWidget* parent);

signals:
    // The agent was saved, or Display was pressed.
    void AgentWindowWanted(quorvane::console::ObjectId agent);

protected:
    ObjectId EditObject(ObjectId id) override;
};

}  // namespace quorvane::console
