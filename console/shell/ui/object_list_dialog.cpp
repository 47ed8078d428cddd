#include "console/shell/ui/object_list_dialog.h"

#include <algorithm>

#include <fmt/format.h>

#include "console/shell/messages.h"
#include "platform/gui/text.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {

CObjectListDlg::CObjectListDlg(ObjectStore& store, std::vector<ObjectType> types, const QString& title, QString help,
                               QWidget* parent, ListButtons buttons, Buttons closer)
    : Dialog(title, std::move(help), parent, closer),
      store_(store),
      types_(std::move(types)),
      offered_(buttons),
      list_(new ObjectListView(types_.size() == 1 ? ObjectListView::Columns::Name
                                                  : ObjectListView::Columns::NameAndCode)) {
    auto* row = new QHBoxLayout;
    Body().addLayout(row, 1);
    row->addWidget(list_, 1);
    row->addLayout(side_);
    list_->setAccessibleName(title);
    list_->setFocus();

    QPushButton* select_button = AddObjectButton("&Select", [this](ObjectId) { OnSelect(); });
    new_button_ = gui::Button("&New", this, [this] { OnNew(); });
    side_->insertWidget(side_->count() - 1, new_button_);
    edit_button_ = AddObjectButton("&Edit", [this](ObjectId id) { Reveal(EditObject(id)); });
    delete_button_ = AddObjectButton("&Delete", [this](ObjectId id) { OnDelete(id); });
    for (const auto& [button, flag] : {std::pair{select_button, ListButton::Select},
                                       {new_button_, ListButton::New},
                                       {edit_button_, ListButton::Edit},
                                       {delete_button_, ListButton::Delete}})
        button->setVisible(offered_.testFlag(flag));
    (offered_.testFlag(ListButton::Select) ? select_button : edit_button_)->setDefault(true);

    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnSelect(); });
    for (const auto change : {&ObjectStore::ObjectSaved, &ObjectStore::ObjectRemoved})
        connect(&store, change, this, &CObjectListDlg::UpdateLine, Qt::QueuedConnection);
}

QPushButton* CObjectListDlg::AddObjectButton(const QString& text, std::function<void(ObjectId)> action) {
    QPushButton* button =
        gui::Button(text, this, [this, action = std::move(action)] { action(list_->GetSelectedListItemId()); });
    const auto follow_selection = [this, button] { button->setEnabled(list_->GetSelectedListItemId() != kNoObject); };
    connect(list_, &QTreeWidget::itemSelectionChanged, button, follow_selection);
    follow_selection();
    side_->insertWidget(side_->count() - 1, button);
    return button;
}

void CObjectListDlg::SetOwner(QObject* owner, std::function<void(ObjectId)> picked) {
    disconnect(owner_);
    owner_ = connect(this, &CObjectListDlg::ObjectPicked, owner, std::move(picked), Qt::QueuedConnection);
}

void CObjectListDlg::OpenAsPicker(QObject* owner, std::function<void(ObjectId)> picked) {
    SetOwner(owner, std::move(picked));
    setAttribute(Qt::WA_DeleteOnClose);
    open();
}

void CObjectListDlg::FillList() {
    std::vector<ObjectEntry> objects = ObjectsOfListedTypes();
    std::erase_if(objects, [this](const ObjectEntry& object) { return !Shows(object); });
    const ObjectId selected = list_->GetSelectedListItemId();
    list_->FillObjectList(objects);
    list_->Select(selected);
}

void CObjectListDlg::UpdateLine(ObjectId id) {
    const ObjectEntry object = store_.GetObjectEntry(id);
    if (std::ranges::count(types_, object.type) != 0 && Shows(object)) {
        list_->AddObjectToList(object);
    } else {
        list_->RemoveObjectFromList(id);
    }
}

void CObjectListDlg::Reveal(ObjectId id) {
    UpdateLine(id);
    list_->Select(id);
    list_->setFocus();
}

void CObjectListDlg::OnSelect() {
    const ObjectId id = list_->GetSelectedListItemId();
    if (id == kNoObject) return;
    if (!HasOwner()) return edit_button_->click();
    emit ObjectPicked(id);
    if (isModal() && offered_.testFlag(ListButton::Select)) reject();
}

void CObjectListDlg::OnDelete(ObjectId id) {
    // Nothing tells whether an object that cannot be read names this one, so it may not lose it.
    const ObjectType type = store_.GetObjectType(id);
    if (const ObjectId holder = store_.FindUnreadableHolder(id);
        holder != kNoObject && type != ObjectType::Filter && type != ObjectType::NatStrategy) {
        ReportMessage(Report::Stop, fmt::format("The stored data of object \"{0}\" cannot be read, and it may use "
                                                "this object. Delete or mend \"{0}\" first.",
                                                store_.GetObjectName(holder)));
        return;
    }
    const Answer answer = ShowMessage({.text = "Are you sure you want to delete?",
                                       .icon = MessageIcon::Warning,
                                       .buttons = MessageButtons::YesNo,
                                       .caption = gui::ToLatin1(windowTitle())});
    if (answer != Answer::Yes) return;
    DeleteObject(id);
    UpdateLine(id);
}

}  // namespace quorvane::console
