#pragma once

#include <functional>

#include "console/strategy/rule_text.h"
#include "console/strategy/ui/rule_grid.h"
#include "tests/support/gui/fixture.h"

// Working the grid of a strategy editor. Rows count from 0.
namespace quorvane::test {

using Drive = std::function<void(QDialog&)>;

QStringList RuleTexts(const QWidget& editor, console::RuleColumn column);

// Double-clicks a cell and works the dialog that opens.
void EditCell(QWidget& editor, int row, console::RuleColumn column, const Drive& drive);

// Chooses the object of a cell, and waits until the cell shows it.
void Pick(QWidget& editor, int row, console::RuleColumn column, const QString& name);

// Clicks these buttons of a cell's dialog, and then OK.
void ClickInCell(QWidget& editor, int row, console::RuleColumn column, const QStringList& buttons);

}  // namespace quorvane::test
