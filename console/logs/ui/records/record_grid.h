#pragma once

#include <optional>

#include "console/logs/record_presenter.h"
#include "console/logs/ui/records/record_model.h"
#include "platform/gui/row_grid.h"

namespace quorvane::console {

// What the grids of the console and of the browser share: the columns, and the way from a row to its details.
template <typename Record>
class CRecordGrid : public gui::CRowGridCtrl {
public:
    CRecordGrid(CODBCConnection& database, const RecordPresenter& presenter);

    void ShowDetails();

protected:
    const CRecordTable<Record>& Table() const { return table_; }
    const RecordPresenter& Presenter() const { return presenter_; }
    RecordModel& Model() { return model_; }
    // Null unless the current row shows a record.
    const GridRow* CurrentRecord() const { return model_.RowAt(CurrentRow()); }

private:
    const CRecordTable<Record> table_;
    const RecordPresenter& presenter_;
    RecordModel model_{LooksOf<Record>()};
};

}  // namespace quorvane::console
