#include "console/shell/ui/object_editor.h"

#include <algorithm>

#include <QScreen>
#include <fmt/format.h>

namespace quorvane::console {
namespace {

constexpr int kMaxNotes = 255;
constexpr int kScreenMargin = 20;

}  // namespace

ObjectEditor::ObjectEditor(CBaseObject& object, const QString& title, QString help, QWidget* parent, Buttons buttons)
    : Dialog(title, std::move(help), parent, buttons), object_(object) {}

// A stored name that the field could not hold, which only a hand-made store has, is shown whole and left open to
// change: Save then asks for one that fits, and nothing is cut unasked.
gui::TextField* ObjectEditor::AddNameField(gui::Form& form, const QString& label) {
    const std::string& name = object_.GetName();
    name_ = form.Add(label, new gui::TextField(static_cast<int>(std::max(kMaxObjectName, name.size())), name));
    LockStoredName();
    return name_;
}

void ObjectEditor::LockStoredName() {
    if (!name_ || !object_.IsStored() || object_.CheckName()) return;
    name_->setReadOnly(true);
    name_->setFocusPolicy(Qt::ClickFocus);
    name_->setStyleSheet("QLineEdit { background: palette(window); }");
}

void ObjectEditor::AddNotesField(const QString& caption) {
    notes_ = new gui::NotesField(kMaxNotes, object_.GetNotes());
    QLabel* label = gui::Label(caption);
    label->setBuddy(notes_);
    Body().addLayout(gui::Column({label, notes_}), 1);
}

bool ObjectEditor::ApplyChanges() {
    if (name_) object_.SetName(name_->Value());
    if (!ReadDialogData()) return false;
    if (notes_) object_.SetNotes(notes_->Value());
    if (const std::optional<Refusal> refusal = object_.CheckName()) return gui::Refuse(name_, refusal->text);
    if (object_.ApplyChanges() != Result::Ok) return false;
    LockStoredName();
    return true;
}

void ObjectEditor::setVisible(bool visible) {
    if (visible && !testAttribute(Qt::WA_Moved)) PlaceBesideOwner();
    Dialog::setVisible(visible);
}

// The list that opened the editor stays in view at its right.
void ObjectEditor::PlaceBesideOwner() {
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
    const QRect area = screen()->availableGeometry();
    QPoint place = area.topLeft() + QPoint(kScreenMargin, kScreenMargin);
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        if (owner.left() - width() > area.left()) place.setX(owner.left() - width());
        const int lowest_top = area.bottom() - height() - 2 * kScreenMargin;
        place.setY(std::max(area.top(), std::min(owner.top(), lowest_top)));
    }
    move(place);
}

bool LoadForEditing(CBaseObject& object, ObjectId id) {
    if (id == kNoObject) return true;
    const std::string name = object.Store().GetObjectName(id);
    if (object.LoadObjectData(id) == Result::Ok) return true;
    ReportMessage(Report::Stop, fmt::format("The stored data of object \"{}\" cannot be read.{}", name,
                                            object.Store().IsObjectIdUsed(id) ? "" : " The object has been removed."));
    return false;
}

}  // namespace quorvane::console
