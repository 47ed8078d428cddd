#pragma once

#include <functional>
#include <vector>

#include "console/shell/object_store.h"
#include "console/shell/ui/object_list_view.h"
#include "platform/gui/dialog.h"

namespace quorvane::console {

enum class ListButton { New = 1, Delete = 2, Edit = 4, Select = 8 };
Q_DECLARE_FLAGS(ListButtons, ListButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(ListButtons)

inline constexpr ListButtons kUpkeepButtons = ListButton::New | ListButton::Edit | ListButton::Delete;
inline constexpr ListButtons kPickerButtons = kUpkeepButtons | ListButton::Select;

// The stored objects of some types, to be created, edited, deleted and picked. It follows the store by itself.
// A subclass says how an object is edited, and ends its constructor with FillList.
class CObjectListDlg : public gui::Dialog {
    Q_OBJECT

public:
    // Makes the list a picker: Select and a double click hand the object to `picked`, from the event loop and only
    // while `owner` lives. A modal picker with a Select button then closes.
    void SetOwner(QObject* owner, std::function<void(ObjectId)> picked);

    // Shows the list as a picker that blocks the window it was made for and deletes itself when it closes.
    void OpenAsPicker(QObject* owner, std::function<void(ObjectId)> picked);

    ObjectListView& List() const { return *list_; }

signals:
    void ObjectPicked(quorvane::console::ObjectId id);

protected:
    CObjectListDlg(ObjectStore& store, std::vector<ObjectType> types, const QString& title, QString help,
                   QWidget* parent, ListButtons buttons = kUpkeepButtons, Buttons closer = kClose);

    // Runs the editor of a stored object, or of a new one for kNoObject. Gives the saved object's id, or kNoObject.
    virtual ObjectId EditObject(ObjectId id) = 0;
    // Whether an object of the listed types gets a line.
    virtual bool Shows(const ObjectEntry&) const { return true; }
    // Called once the administrator has confirmed it.
    virtual void DeleteObject(ObjectId id) { store_.RemoveObject(id); }
    virtual void OnNew() { Reveal(EditObject(kNoObject)); }
    virtual void OnSelect();
    virtual void FillList();
    // Selects an object that was just saved.
    virtual void Reveal(ObjectId id);

    // A further button beside the list, which acts on the selected object.
    QPushButton* AddObjectButton(const QString& text, std::function<void(ObjectId)> action);

    ObjectStore& Store() const { return store_; }
    std::vector<ObjectEntry> ObjectsOfListedTypes() const { return store_.ListObjects(types_); }
    bool HasOwner() const { return static_cast<bool>(owner_); }
    QPushButton* NewButton() const { return new_button_; }
    QPushButton* EditButton() const { return edit_button_; }
    QPushButton* DeleteButton() const { return delete_button_; }

private:
    void OnDelete(ObjectId id);
    void UpdateLine(ObjectId id);

    ObjectStore& store_;
    const std::vector<ObjectType> types_;
    const ListButtons offered_;
    QMetaObject::Connection owner_;

    ObjectListView* list_;
    QVBoxLayout* side_ = gui::Column({gui::kStretch});
    QPushButton* new_button_;
    QPushButton* edit_button_;
    QPushButton* delete_button_;
};

}  // namespace quorvane::console
