#pragma once

#include <QWidget>

#include "console/strategy/nat_editor/assignment_model.h"
#include "console/strategy/nat_editor/pick_checks.h"
#include "console/strategy/ui/rule_grid.h"

namespace quorvane::console {

// The static, the dynamic or the single-address page of the NAT strategy editor. It edits its list in place.
class CNATPropertyPage : public QWidget {
public:
    CNATPropertyPage(CNATStrg& strategy, NatList list);

    QString Title() const;
    // Shows the list as it is now, with its last row selected.
    void FillGrid();
    void SelectLine(int row);

private:
    void OnAdd();
    void OnDelete();
    void OnGridDblClick(int row, int column);
    void OpenPicker(int row, NatSide side);
    void OnObjectSelected(int row, NatSide side, ObjectId id);

    CNATStrg& strategy_;
    const NatList list_;
    AssignmentModel model_;
    RuleGrid grid_;
};

}  // namespace quorvane::console
