#pragma once

#include <map>
#include <span>

#include <QIcon>
#include <QTreeWidget>

#include "console/shell/object_store.h"

namespace quorvane::console {

// The picture of an object's type.
QIcon ObjectTypeIcon(ObjectType type);

// Objects by name, each with its icon and, where several types mix, its type's code.
class ObjectListView : public QTreeWidget {
    Q_OBJECT

public:
    enum class Columns { Name, NameAndCode };
    enum class Order { ByName, AsAdded };

    explicit ObjectListView(Columns columns, Order order = Order::ByName);

    // Replaces all lines and selects the first.
    void FillObjectList(std::span<const ObjectEntry> objects);
    // Adds the object's line, or brings it up to date.
    void AddObjectToList(const ObjectEntry& object);
    // The selection passes from a removed line to the one before it.
    void RemoveObjectFromList(ObjectId id);

    // kNoObject without a selection.
    ObjectId GetSelectedListItemId() const;
    // Both leave the selection alone if there is no such line.
    void Select(ObjectId id);
    void SelectName(std::string_view name);

    QSize sizeHint() const override;

private:
    void Describe(QTreeWidgetItem& line, const ObjectEntry& object);
    QTreeWidgetItem* LineOf(ObjectId id) const;

    std::map<ObjectType, QIcon> icons_;
};

}  // namespace quorvane::console
