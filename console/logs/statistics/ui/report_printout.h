#pragma once

#include <memory>

#include "console/logs/statistics/report_cursor.h"
#include "platform/gui/page_printer.h"

namespace quorvane::console {

// A print job of all the rows of a report. It has its own cursor, and goes row by row so that the windows stay live.
class ReportPrintout {
public:
    ReportPrintout(std::unique_ptr<QPagedPaintDevice> device, ReportCursor cursor, ReportKind kind);

    // False when there is none left, or none can be read.
    bool PrintNextRow();
    int64_t RowsPrinted() const { return printed_; }
    int64_t MatchedCount() const { return cursor_.MatchedCount().value_or(0); }
    // Ends the job. False if a row is missing from it or the device failed.
    [[nodiscard]] bool Finish();
    // Ends the job undelivered.
    void Cancel() { printer_.Cancel(); }

private:
    std::unique_ptr<QPagedPaintDevice> device_;
    ReportCursor cursor_;
    gui::PagePrinter printer_;
    int64_t printed_ = 0;
};

}  // namespace quorvane::console
