#pragma once

#include <vector>

#include "platform/gui/row_grid.h"

namespace quorvane::console {

// A grid of rules or assignments, whose cells are edited in dialogs. It marks the current cell within the selected
// row, and takes Enter, Space and F2 for a double click on it.
class RuleGrid : public gui::CRowGridCtrl {
public:
    // `widths` are in characters. The columns keep these proportions at any size of the grid, so that none, least of
    // all the action, is ever out of sight.
    RuleGrid(QAbstractItemModel& rules, std::vector<int> widths);

private:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    const std::vector<int> widths_;
};

}  // namespace quorvane::console
