#include "console/shell/ui/group_editor.h"

namespace quorvane::console {
namespace {

constexpr ObjectType kAddressTypes[] = {ObjectType::Host, ObjectType::Range, ObjectType::Network};
constexpr int kListsStretch = 3;

QVBoxLayout* Titled(const QString& title, QWidget* list) {
    QLabel* label = gui::Label(title);
    label->setBuddy(list);
    return gui::Column({label, list});
}

}  // namespace

GroupEditor::GroupEditor(CGroup& group, QWidget* parent)
    : ObjectEditor(group, "Group", "objects.md#group", parent), group_(group) {
    if (group.GetKind() == GroupKind::Users) {
        setWindowTitle("User group");
        AddBanner("user_group", "A rule that names this group applies to each of its users.");
    } else {
        AddBanner("group", "A rule that names this group applies to each of its members.");
    }
    AddNameField(*AddForm());
    AddLists();
    AddNotesField();
    FillLists();
}

void GroupEditor::AddLists() {
    auto* row = new QHBoxLayout;
    Body().addLayout(row, kListsStretch);
    row->addLayout(Titled("Net&work objects:", candidates_), 1);
    row->addLayout(gui::Column({gui::kStretch, gui::Button("&Add  >", this, &GroupEditor::OnAdd),
                                gui::Button("< &Remove", this, &GroupEditor::OnRemove), gui::kStretch}));
    row->addLayout(Titled("Group &members:", members_), 1);
    connect(candidates_, &QTreeWidget::itemDoubleClicked, this, &GroupEditor::OnAdd);
}

void GroupEditor::FillLists() {
    const ObjectStore& store = group_.Store();
    candidates_->FillObjectList(group_.GetKind() == GroupKind::Users ? store.ListObjects(ObjectType::User)
                                                                     : store.ListObjects(kAddressTypes));
    group_.DropDeletedMembers();
    std::vector<ObjectEntry> members;
    for (const ObjectId member : group_.GetMembers()) members.push_back(store.GetObjectEntry(member));
    members_->FillObjectList(members);
}

void GroupEditor::OnAdd() {
    const ObjectId candidate = candidates_->GetSelectedListItemId();
    const std::optional<Refusal> refusal = group_.AddMember(candidate);
    if (!refusal) {
        members_->AddObjectToList(group_.Store().GetObjectEntry(candidate));
    } else if (!refusal->text.empty()) {
        ReportMessage(Report::Information, refusal->text);
    }
}

void GroupEditor::OnRemove() {
    const ObjectId member = members_->GetSelectedListItemId();
    group_.RemoveMember(member);
    members_->RemoveObjectFromList(member);
}

bool GroupEditor::ReadDialogData() {
    return !group_.GetMembers().empty() || gui::Refuse(candidates_, "Invalid group.");
}

}  // namespace quorvane::console
