#pragma once

#include <QLabel>

#include "console/logs/ui/records/record_looks.h"

namespace quorvane::console {

// The icon and the name of the table that a grid shows.
class TableHeading : public QWidget {
public:
    explicit TableHeading(const TableLooks& looks);

    void Show(const TableLooks& looks);
    QLabel& Caption() { return *caption_; }

private:
    QLabel* icon_ = new QLabel;
    QLabel* caption_ = new QLabel;
};

}  // namespace quorvane::console
