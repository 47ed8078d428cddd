#include "console/shell/ui/category_list_dialog.h"

#include <algorithm>

#include "platform/gui/icons.h"

namespace quorvane::console {
namespace {

constexpr int kColumns = 3;

}  // namespace

CategoryListDlg::CategoryListDlg(ObjectStore& store, std::vector<ObjectType> types, const QString& title,
                                 const QString& panel_title, QString help, QWidget* parent, ListButtons buttons)
    : CObjectListDlg(store, std::move(types), title, std::move(help), parent, buttons),
      panel_(gui::Group(panel_title)) {
    QGroupBox* filters = gui::Group("Show");
    filters->setLayout(filter_grid_);
    Body().insertWidget(0, filters);
    panel_->setLayout(panel_grid_);
    Body().addWidget(panel_);
    panel_->hide();
}

std::function<bool(const ObjectEntry&)> CategoryListDlg::OfType(ObjectType type) {
    return [type](const ObjectEntry& object) { return object.type == type; };
}

void CategoryListDlg::AddCategory(Category category) {
    auto* box = new QCheckBox(category.filter_label);
    box->setChecked(category.offered);
    box->setEnabled(category.offered);
    connect(box, &QCheckBox::toggled, this, [this] { FillList(); });

    QPushButton* button = gui::Button(category.new_label, this, [this, edit = category.edit] {
        ShowPanel(false);
        Reveal(edit(kNoObject));
    });
    button->setIcon(gui::Icon(category.icon));
    button->setEnabled(category.offered);
    button->setAutoDefault(true);
    // Its text alone is also that of the check box.
    button->setObjectName("New " + category.new_label.remove('&'));
    button->setAccessibleName(button->objectName());

    const auto [row, column] = std::div(static_cast<int>(filters_.size()), kColumns);
    filter_grid_->addWidget(box, row, column);
    panel_grid_->addWidget(button, row, column);
    if (!filters_.empty()) {
        setTabOrder(filters_.back().box, box);
        setTabOrder(filters_.back().new_button, button);
    }
    filters_.push_back({std::move(category), box, button});
}

const CategoryListDlg::Filter* CategoryListDlg::FilterOf(ObjectId id) const {
    const ObjectEntry object = Store().GetObjectEntry(id);
    const auto found =
        std::ranges::find_if(filters_, [&](const Filter& filter) { return filter.category.holds(object); });
    return found == filters_.end() ? nullptr : &*found;
}

bool CategoryListDlg::Shows(const ObjectEntry& object) const {
    const Filter* filter = FilterOf(object.id);
    return !filter || filter->box->isChecked();
}

ObjectId CategoryListDlg::EditObject(ObjectId id) {
    ShowPanel(false);
    const Filter* filter = FilterOf(id);
    return filter ? filter->category.edit(id) : kNoObject;
}

void CategoryListDlg::Reveal(ObjectId id) {
    if (const Filter* filter = FilterOf(id)) filter->box->setChecked(true);
    CObjectListDlg::Reveal(id);
}

// The dialog grows by the panel, so that the list keeps its size.
void CategoryListDlg::ShowPanel(bool shown) {
    if (panel_->isHidden() != shown) return;
    const int growth = panel_->sizeHint().height() + Body().spacing();
    const int new_height = height() + (shown ? growth : -growth);
    panel_->setVisible(shown);
    const auto first_offered =
        std::ranges::find(filters_, true, [](const Filter& each) { return each.category.offered; });
    if (shown && first_offered != filters_.end()) first_offered->new_button->setFocus();
    NewButton()->setEnabled(!shown);
    layout()->activate();
    resize(width(), new_height);
}

}  // namespace quorvane::console
