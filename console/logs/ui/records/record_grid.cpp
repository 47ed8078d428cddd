#include "console/logs/ui/records/record_grid.h"

#include "console/logs/ui/records/alert_details_dialog.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {

template <typename Record>
CRecordGrid<Record>::CRecordGrid(CODBCConnection& database, const RecordPresenter& presenter)
    : table_(database), presenter_(presenter) {
    const TableLooks& looks = LooksOf<Record>();
    setObjectName(looks.caption);
    setAccessibleName(looks.caption);
    setModel(&model_);
    std::vector<int> widths;
    for (const gui::GridColumn& column : looks.columns) widths.push_back(column.width);
    SetColumnWidths(widths);
    SetCurrentCell(0);
    connect(this, &CRowGridCtrl::CellDoubleClicked, this, [this] { ShowDetails(); });
}

template <typename Record>
void CRecordGrid<Record>::ShowDetails() {
    const GridRow* row = CurrentRecord();
    if (row == nullptr) return;
    const std::optional<Stored<Record>> stored = table_.Select(row->id);
    if (!stored) return ShowError(std::string(presenter_.UnreadableRecordText()));
    const std::optional<RecordDetails> details = presenter_.Details(*stored);
    if (!details) return ShowError("No additional information for this entry.");
    CAlertDetailsDlg(*details, this).Run();
    setFocus();
}

template class CRecordGrid<AlertRecord>;
template class CRecordGrid<LogRecord>;

}  // namespace quorvane::console
