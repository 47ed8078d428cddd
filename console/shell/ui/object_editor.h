#pragma once

#include <string_view>

#include "console/shell/base_object.h"
#include "console/shell/messages.h"
#include "platform/gui/dialog.h"
#include "platform/gui/fields.h"

namespace quorvane::console {

// The dialog that edits one object, which its creator owns. A subclass lays out its fields in its constructor, filled
// from the object, and reads them back in ReadDialogData; name, notes and saving are done here.
class ObjectEditor : public gui::Dialog {
    Q_OBJECT

public:
    void setVisible(bool visible) override;

protected:
    ObjectEditor(CBaseObject& object, const QString& title, QString help, QWidget* parent, Buttons buttons = kOkCancel);

    // The name of an object that is stored, or gets stored meanwhile, is read-only.
    gui::TextField* AddNameField(gui::Form& form, const QString& label = "&Name:");
    gui::TextField* NameField() const { return name_; }
    void AddNotesField(const QString& caption = "No&tes:");
    gui::NotesField* NotesField() const { return notes_; }

    // Checks the fields and puts them into the object. At the first bad one: `return gui::Refuse(field, why)`.
    virtual bool ReadDialogData() = 0;

    // Reads the dialog and stores the object. False after a refusal or a failure, which has been shown.
    bool ApplyChanges();
    bool OnOK() override { return ApplyChanges(); }

private:
    void LockStoredName();
    void PlaceBesideOwner();

    CBaseObject& object_;
    gui::TextField* name_ = nullptr;
    gui::NotesField* notes_ = nullptr;
};

// Takes a field's number if it lies within the bounds, and otherwise refuses the field, calling it `what`.
template <typename Number>
bool ReadNumber(gui::NumberField* field, std::string_view what, uint32_t lowest, uint32_t highest, Number& number) {
    const std::optional<uint32_t> value = field->Value(lowest, highest);
    if (!value) return gui::Refuse(field, OutOfRangeText(what, lowest, highest));
    number = static_cast<Number>(*value);
    return true;
}

// Loads the stored object `id`, or leaves `object` new for kNoObject. A failure is shown.
bool LoadForEditing(CBaseObject& object, ObjectId id);

// Edits the stored object `id`, or `object` as it comes for kNoObject, in a modal `Editor(object, parent, more...)`.
// Gives the object's id after OK, and kNoObject otherwise.
template <typename Editor, typename Object, typename... More>
ObjectId RunObjectEditor(Object object, ObjectId id, QWidget* parent, More&&... more) {
    if (!LoadForEditing(object, id)) return kNoObject;
    return Editor(object, parent, std::forward<More>(more)...).Run() ? object.GetId() : kNoObject;
}

}  // namespace quorvane::console
