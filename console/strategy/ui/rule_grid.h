#pragma once

#include "platform/gui/row_grid.h"

namespace quorvane::console {

// A grid of rules or assignments, whose cells are edited in dialogs. It marks the current cell within the selected
// row, and takes Enter, Space and F2 for a double click on it.
class RuleGrid : public gui::CRowGridCtrl {
public:
    explicit RuleGrid(QAbstractItemModel& rules);

private:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorvane::console
