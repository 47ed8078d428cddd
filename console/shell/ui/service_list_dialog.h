#pragma once

#include "console/shell/ui/category_list_dialog.h"

namespace quorvane::console {

// The "Service list". Opening it creates the service "ANY" if the store lacks it.
class CServiceListDlg : public CategoryListDlg {
    Q_OBJECT

public:
    CServiceListDlg(ObjectStore& store, QWidget* parent, ListButtons buttons = kUpkeepButtons);
};

}  // namespace quorvane::console
