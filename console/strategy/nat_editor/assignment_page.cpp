#include "console/strategy/nat_editor/assignment_page.h"

#include <algorithm>

#include <fmt/printf.h>

#include "console/shell/ui/net_objects_dialog.h"
#include "console/strategy/nat_editor/priority_dialog.h"
#include "console/strategy/ui/comment_dialog.h"
#include "platform/gui/form.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

struct PageLayout {
    const char* title;
    std::vector<NatColumn> columns;
    int most_rows;
    const char* too_many;
    NetObjectKinds local_kinds;
    NetObjectKinds global_kinds;
};

// In characters, in the order of NatColumn.
constexpr int kColumnWidths[] = {5, 22, 22, 10, 6, 22};

const PageLayout& LayoutOf(NatList list) {
    using enum NatColumn;
    static const PageLayout kLayouts[] = {
        {"Static assignments",
         {Number, Local, Global, Comment},
         256,
         "Too many static assignments (more than %d).",
         NetObjectKind::Hosts,
         NetObjectKind::Hosts},
        {"Dynamic assignments",
         {Number, Local, Global, Priority, Logs, Comment},
         40,
         "Too many dynamic assignments (more than %d).",
         kAddressObjects,
         kAddressObjects},
        {"Single address assignments",
         {Number, Local, Global},
         8,
         "Too many single-address assignments (more than %d).",
         kAddressObjects,
         NetObjectKind::Hosts},
    };
    return kLayouts[static_cast<size_t>(list)];
}

std::vector<int> ColumnWidths(NatList list) {
    std::vector<int> widths;
    for (const NatColumn column : LayoutOf(list).columns) widths.push_back(kColumnWidths[static_cast<size_t>(column)]);
    return widths;
}

}  // namespace

CNATPropertyPage::CNATPropertyPage(CNATStrg& strategy, NatList list)
    : strategy_(strategy),
      list_(list),
      model_(strategy, list, LayoutOf(list).columns),
      grid_(model_, ColumnWidths(list)) {
    grid_.setAccessibleName(Title());
    connect(&grid_, &RuleGrid::CellDoubleClicked, this, &CNATPropertyPage::OnGridDblClick);

    auto* column = new QVBoxLayout(this);
    column->addWidget(&grid_);
    column->addLayout(gui::Row({gui::Button("A&dd", this, &CNATPropertyPage::OnAdd),
                                gui::Button("D&elete", this, &CNATPropertyPage::OnDelete), gui::kStretch}));
    FillGrid();
}

QString CNATPropertyPage::Title() const {
    return LayoutOf(list_).title;
}

void CNATPropertyPage::FillGrid() {
    model_.Refill();
    grid_.SetCurrentCell(model_.rowCount() - 1, static_cast<int>(NatColumn::Local));
}

void CNATPropertyPage::SelectLine(int row) {
    grid_.SetCurrentCell(row, static_cast<int>(NatColumn::Local));
    grid_.setFocus();
}

void CNATPropertyPage::OnAdd() {
    const PageLayout& page = LayoutOf(list_);
    if (model_.rowCount() >= page.most_rows) return ShowError(fmt::sprintf(page.too_many, page.most_rows));
    model_.AppendAssignment();
    SelectLine(model_.rowCount() - 1);
}

void CNATPropertyPage::OnDelete() {
    const int row = grid_.CurrentRow();
    if (row < 0) return;
    model_.RemoveAssignment(row);
    SelectLine(std::max(row - 1, 0));
}

void CNATPropertyPage::OnGridDblClick(int row, int column) {
    NatAssignment assignment = model_.GetAssignment(row);
    switch (model_.ColumnAt(column)) {
        case NatColumn::Number: return;
        case NatColumn::Local: return OpenPicker(row, &NatAssignment::local);
        case NatColumn::Global: return OpenPicker(row, &NatAssignment::global);
        case NatColumn::Logs: assignment.logs = !assignment.logs; break;
        case NatColumn::Priority: {
            CNATPriorityDlg dialog(assignment.priority, this);
            if (!dialog.Run()) return;
            assignment.priority = dialog.GetPriority();
            break;
        }
        case NatColumn::Comment: {
            const std::optional<std::string> comment =
                EditComment(assignment.comment, NatAssignment::kMaxComment, this);
            if (!comment) return;
            assignment.comment = *comment;
            break;
        }
    }
    model_.SetAssignment(row, std::move(assignment));
}

void CNATPropertyPage::OpenPicker(int row, NatSide side) {
    const PageLayout& page = LayoutOf(list_);
    const NetObjectKinds kinds = side == &NatAssignment::local ? page.local_kinds : page.global_kinds;
    auto* picker = new CNetObjectsDlg(strategy_.Store(), this, kinds, kPickerButtons);
    picker->List().Select((model_.GetAssignment(row).*side).id);
    picker->OpenAsPicker(this, [this, row, side](ObjectId id) { OnObjectSelected(row, side, id); });
}

void CNATPropertyPage::OnObjectSelected(int row, NatSide side, ObjectId id) {
    const NatObject picked{id, strategy_.Store().GetObjectType(id)};
    if (picked.type == ObjectType::None || row >= model_.rowCount()) return;
    NatAssignment assignment = model_.GetAssignment(row);
    if (const auto fault = CheckPick(strategy_, list_, side, assignment.*side, picked)) return ShowError(*fault);
    assignment.*side = picked;
    model_.SetAssignment(row, std::move(assignment));
}

}  // namespace quorvane::console
