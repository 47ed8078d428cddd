#pragma once

#include <QCheckBox>

#include "console/shell/ui/object_list_dialog.h"

namespace quorvane::console {

// A list of several categories of object. Each has a check box that shows or hides it, and a button on the panel that
// New unfolds.
class CategoryListDlg : public CObjectListDlg {
    Q_OBJECT

protected:
    struct Category {
        QString filter_label;
        QString new_label;
        QString icon;
        bool offered = true;
        std::function<bool(const ObjectEntry&)> holds;
        // Runs the category's editor, as EditObject does.
        std::function<ObjectId(ObjectId)> edit;
    };

    CategoryListDlg(ObjectStore& store, std::vector<ObjectType> types, const QString& title, const QString& panel_title,
                    QString help, QWidget* parent, ListButtons buttons);

    void AddCategory(Category category);
    static std::function<bool(const ObjectEntry&)> OfType(ObjectType type);

    // An object of no category is always shown, and never edited.
    bool Shows(const ObjectEntry& object) const override;
    ObjectId EditObject(ObjectId id) override;
    void OnNew() override { ShowPanel(true); }
    void Reveal(ObjectId id) override;

private:
    struct Filter {
        Category category;
        QCheckBox* box;
        QPushButton* new_button;
    };

    const Filter* FilterOf(ObjectId id) const;
    void ShowPanel(bool shown);

    std::vector<Filter> filters_;
    QGridLayout* filter_grid_ = new QGridLayout;
    QGridLayout* panel_grid_ = new QGridLayout;
    QGroupBox* panel_;
};

}  // namespace quorvane::console
