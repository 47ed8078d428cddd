#pragma once

#include "console/shell/ui/object_list_dialog.h"

namespace quorvane::console {

// The "NAT Strategy list".
class CNATStrgListDlg : public CObjectListDlg {
public:
    CNATStrgListDlg(ObjectStore& store, QWidget* parent);

private:
    ObjectId EditObject(ObjectId id) override;
};

}  // namespace quorvane::console
