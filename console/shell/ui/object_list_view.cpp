#include "console/shell/ui/object_list_view.h"

#include <QHeaderView>

#include "platform/gui/icons.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

constexpr int kNameColumn = 0;
constexpr int kCodeColumn = 1;
constexpr int kWidthInCharacters = 40;
constexpr int kHeightInLines = 16;

ObjectId IdOf(const QTreeWidgetItem& line) {
    return line.data(kNameColumn, Qt::UserRole).value<ObjectId>();
}

class Line : public QTreeWidgetItem {
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget()->sortColumn();
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

}  // namespace

QIcon ObjectTypeIcon(ObjectType type) {
    return gui::Icon(gui::ToQString(GetObjectTypeIcon(type)));
}

ObjectListView::ObjectListView(Columns columns, Order order) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setHeaderHidden(columns == Columns::Name);
    if (columns == Columns::NameAndCode) {
        setHeaderLabels({"Name", "Type"});
        header()->setStretchLastSection(false);
        header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
        setColumnWidth(kCodeColumn, fontMetrics().horizontalAdvance("USER USER"));
    }
    if (order == Order::ByName) {
        sortByColumn(kNameColumn, Qt::AscendingOrder);
        setSortingEnabled(true);
    }
}

void ObjectListView::Describe(QTreeWidgetItem& line, const ObjectEntry& object) {
    if (!icons_.contains(object.type)) icons_[object.type] = ObjectTypeIcon(object.type);
    line.setData(kNameColumn, Qt::UserRole, object.id);
    line.setIcon(kNameColumn, icons_[object.type]);
    line.setText(kNameColumn, gui::ToQString(object.name));
    line.setText(kCodeColumn, gui::ToQString(GetObjectTypeCode(object.type)).trimmed());
}

void ObjectListView::FillObjectList(std::span<const ObjectEntry> objects) {
    QList<QTreeWidgetItem*> lines;
    for (const ObjectEntry& object : objects) Describe(*lines.emplace_back(new Line), object);
    clear();
    addTopLevelItems(lines);
    if (isSortingEnabled()) sortItems(sortColumn(), header()->sortIndicatorOrder());
    setCurrentItem(topLevelItem(0));
}

void ObjectListView::AddObjectToList(const ObjectEntry& object) {
    if (QTreeWidgetItem* line = LineOf(object.id)) return Describe(*line, object);
    auto* line = new Line;
    Describe(*line, object);
    addTopLevelItem(line);
    setCurrentItem(line);
}

void ObjectListView::RemoveObjectFromList(ObjectId id) {
    QTreeWidgetItem* line = LineOf(id);
    if (!line) return;
    if (line->isSelected()) setCurrentItem(itemAbove(line) ? itemAbove(line) : itemBelow(line));
    delete line;
}

ObjectId ObjectListView::GetSelectedListItemId() const {
    return selectedItems().isEmpty() ? kNoObject : IdOf(*selectedItems().front());
}

void ObjectListView::Select(ObjectId id) {
    if (QTreeWidgetItem* line = LineOf(id)) setCurrentItem(line);
}

void ObjectListView::SelectName(std::string_view name) {
    const QList<QTreeWidgetItem*> lines = findItems(gui::ToQString(name), Qt::MatchExactly, kNameColumn);
    if (!lines.isEmpty()) setCurrentItem(lines.front());
}

QTreeWidgetItem* ObjectListView::LineOf(ObjectId id) const {
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (IdOf(*topLevelItem(row)) == id) return topLevelItem(row);
    return nullptr;
}

QSize ObjectListView::sizeHint() const {
    return {fontMetrics().averageCharWidth() * kWidthInCharacters, fontMetrics().lineSpacing() * kHeightInLines};
}

}  // namespace quorvane::console
