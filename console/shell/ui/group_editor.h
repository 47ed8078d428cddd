#pragma once

#include "console/shell/group.h"
#include "console/shell/ui/object_editor.h"
#include "console/shell/ui/object_list_view.h"

namespace quorvane::console {

// Edits a group of network objects or a user group.
class GroupEditor : public ObjectEditor {
    Q_OBJECT

public:
    GroupEditor(CGroup& group, QWidget* parent);

private:
    void AddLists();
    void FillLists();
    void OnAdd();
    void OnRemove();
    bool ReadDialogData() override;

    CGroup& group_;
    ObjectListView* candidates_ = new ObjectListView(ObjectListView::Columns::NameAndCode);
    ObjectListView* members_ = new ObjectListView(ObjectListView::Columns::NameAndCode, ObjectListView::Order::AsAdded);
};

}  // namespace quorvane::console
