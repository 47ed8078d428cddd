#pragma once

#include <array>

#include <QString>

#include "console/logs/grid_row.h"
#include "platform/gui/row_grid.h"

namespace quorvane::console {

// How the console and the browser present one of the two tables.
struct TableLooks {
    QString caption;
    RecordIcon icon;
    const char* browser_switch;
    std::array<gui::GridColumn, GridRow::kColumnCount> columns;
};

template <typename Record>
const TableLooks& LooksOf();
template <>
const TableLooks& LooksOf<AlertRecord>();
template <>
const TableLooks& LooksOf<LogRecord>();

// Both are empty for RecordIcon::None.
QString IconName(RecordIcon icon);
QString IconMeaning(RecordIcon icon);

}  // namespace quorvane::console
