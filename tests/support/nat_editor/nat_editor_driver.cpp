#include "tests/support/nat_editor/nat_editor_driver.h"

#include <QCoreApplication>
#include <QTabWidget>

#include "tests/support/gui/fixture.h"

namespace quorvane::test {

QAbstractItemView& TurnToPage(QDialog& editor, const QString& title) {
    QTabWidget& sheet = Find<QTabWidget>(editor);
    Choose(sheet, title);
    return Find<QAbstractItemView>(*sheet.currentWidget());
}

void PickObject(QAbstractItemView& grid, int row, int column, const QString& name) {
    DriveDialog([&] { DoubleClickCell(grid, row, column); },
                [&](QDialog& picker) {
                    Choose(Find<QAbstractItemView>(picker), name);
                    Click(picker, "Select");
                });
    QCoreApplication::processEvents();  // the pick arrives from the event loop
}

void Assign(QAbstractItemView& grid, int row, const QString& local, const QString& global) {
    if (row == grid.model()->rowCount()) Click(*grid.parentWidget(), "Add");
    PickObject(grid, row, kLocalColumn, local);
    PickObject(grid, row, kGlobalColumn, global);
}

}  // namespace quorvane::test
