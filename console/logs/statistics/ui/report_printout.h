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
    // Ends the job. False if a row is missing from it or the device failed.
    [[nodiscard]] bool Finish();

private:
    std::unique_ptr<QPagedPaintDevice> device_;
    ReportCursor cursor_;
    gui::PagePrinter printer_;
    int64_t printed_ = 0;
};

}  // namespace quorvane::console
