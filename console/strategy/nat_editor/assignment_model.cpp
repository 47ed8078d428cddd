#include "console/strategy/nat_editor/assignment_model.h"

#include <algorithm>

#include "console/shell/ui/object_list_view.h"
#include "console/strategy/nat_editor/priority_dialog.h"
#include "platform/gui/icons.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

constexpr const char* kHeadings[] = {"", "Local object", "Global object", "Priority", "Logs", "Comment"};

}  // namespace

AssignmentModel::AssignmentModel(CNATStrg& strategy, NatList list, std::vector<NatColumn> columns)
    : strategy_(strategy), list_(list), columns_(std::move(columns)) {
    connect(&strategy.Store(), &ObjectStore::ObjectRemoved, this, &AssignmentModel::OnObjectRemoved);
}

// Objects can be deleted from the pickers, and the next new one may get the same id. Without its type the id matches
// nothing, so the cell stays empty and the save points at it.
void AssignmentModel::OnObjectRemoved(ObjectId id) {
    for (NatAssignment& assignment : Assignments())
        for (NatObject* object : {&assignment.local, &assignment.global})
            if (object->id == id) object->type = ObjectType::None;
    AllRowsChanged();
}

NatAssignment AssignmentModel::GetAssignment(int row) const {
    return Assignments().empty() ? NatAssignment{} : Assignments()[row];
}

void AssignmentModel::SetAssignment(int row, NatAssignment assignment) {
    if (Assignments().empty()) Assignments().emplace_back();
    Assignments()[row] = std::move(assignment);
    AllRowsChanged();
}

void AssignmentModel::AppendAssignment() {
    if (Assignments().empty()) return SetAssignment(0, {});
    beginInsertRows({}, rowCount(), rowCount());
    Assignments().emplace_back();
    endInsertRows();
}

void AssignmentModel::RemoveAssignment(int row) {
    if (Assignments().size() <= 1) {
        Assignments().clear();
    } else {
        beginRemoveRows({}, row, row);
        Assignments().erase(Assignments().begin() + row);
        endRemoveRows();
    }
    AllRowsChanged();
}

void AssignmentModel::Refill() {
    beginResetModel();
    // A save drops the lone blank row of these two lists, and refuses that of the static one.
    if (list_ != NatList::Static && Assignments().empty()) Assignments().emplace_back();
    for (NatAssignment& assignment : Assignments())
        if (GetPriorityText(assignment.priority).isEmpty()) assignment.priority = NatAssignment::kMediumPriority;
    endResetModel();
}

void AssignmentModel::AllRowsChanged() {
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int AssignmentModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(static_cast<int>(Assignments().size()), 1);
}

int AssignmentModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

ObjectId AssignmentModel::CellObject(int row, NatColumn column) const {
    if (column != NatColumn::Local && column != NatColumn::Global) return kNoObject;
    const NatObject object = column == NatColumn::Local ? GetAssignment(row).local : GetAssignment(row).global;
    const bool exists = object.type != ObjectType::None && strategy_.Store().GetObjectType(object.id) == object.type;
    return exists ? object.id : kNoObject;
}

QString AssignmentModel::CellText(int row, NatColumn column) const {
    switch (column) {
        case NatColumn::Number: return QString::number(row + 1);
        case NatColumn::Priority: return Assignments().empty() ? "" : GetPriorityText(GetAssignment(row).priority);
        case NatColumn::Comment: return gui::ToQString(GetAssignment(row).comment).simplified();
        default: return gui::ToQString(strategy_.Store().GetObjectName(CellObject(row, column)));
    }
}

QVariant AssignmentModel::CellIcon(int row, NatColumn column) const {
    if (column == NatColumn::Logs && GetAssignment(row).logs) return gui::Icon("log");
    const ObjectId object = CellObject(row, column);
    return object == kNoObject ? QVariant() : ObjectTypeIcon(strategy_.Store().GetObjectType(object));
}

QVariant AssignmentModel::data(const QModelIndex& cell, int role) const {
    const NatColumn column = ColumnAt(cell.column());
    if (role == Qt::DisplayRole) return CellText(cell.row(), column);
    if (role == Qt::DecorationRole) return CellIcon(cell.row(), column);
    if (role == Qt::TextAlignmentRole && column == NatColumn::Number) return Qt::AlignCenter;
    return {};
}

QVariant AssignmentModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return kHeadings[static_cast<size_t>(ColumnAt(section))];
}

}  // namespace quorvane::console
