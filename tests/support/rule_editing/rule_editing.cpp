#include "tests/support/rule_editing/rule_editing.h"

#include "console/shell/ui/object_list_view.h"

namespace quorvane::test {

using namespace console;

QStringList RuleTexts(const QWidget& editor, RuleColumn column) {
    return ColumnTexts(Find<RuleGrid>(editor), static_cast<int>(column));
}

void EditCell(QWidget& editor, int row, RuleColumn column, const Drive& drive) {
    DriveDialog([&] { DoubleClickCell(Find<RuleGrid>(editor), row, static_cast<int>(column)); }, drive);
}

void Pick(QWidget& editor, int row, RuleColumn column, const QString& name) {
    EditCell(editor, row, column, [&](QDialog& picker) {
        Choose(Find<ObjectListView>(picker), name);
        Click(picker, "Select");
    });
    EXPECT_TRUE(WaitFor([&] { return RuleTexts(editor, column)[row] == name; }));
}

void ClickInCell(QWidget& editor, int row, RuleColumn column, const QStringList& buttons) {
    EditCell(editor, row, column, [&](QDialog& dialog) {
        for (const QString& button : buttons) Click(dialog, button);
        Click(dialog, "OK");
    });
}

}  // namespace quorvane::test
