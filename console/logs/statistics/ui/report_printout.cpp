#include "console/logs/statistics/ui/report_printout.h"

#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

constexpr int kRowLines = 2;

struct PageLayout {
    QString title;
    std::vector<gui::PrintColumn> columns;
};

// A column is wide enough for a whole address, date or count of bytes.
PageLayout LayoutOf(ReportKind kind) {
    if (kind == ReportKind::HostActivity) {
        return {"Hosts activity report.",
                {{"Date", 0.12},
                 {"Host", 0.25},
                 {"Sent bytes", 0.12},
                 {"Received bytes", 0.12},
                 {"Started", 0.09},
                 {"Ended", 0.09},
                 {"Activity time", 0.10},
                 {"Agent", 0.11}}};
    }
    return {"Detailed connection report.",
            {{"Source", 0.16},
             {"Destination", 0.16},
             {"Service", 0.11},
             {"Sent", 0.12},
             {"Received", 0.12},
             {"Started", 0.11},
             {"Ended", 0.11},
             {"Agent", 0.11}}};
}

gui::PagePrinter::PageHeader HeaderOf(ReportKind kind) {
    return [layout = LayoutOf(kind)](gui::PagePrinter& printer) {
        printer.Title(layout.title, QString("Page %1").arg(printer.PageNumber()));
        printer.SkipLines(1);
        printer.SetColumns(layout.columns);
        printer.HeadingRow();
    };
}

}  // namespace

ReportPrintout::ReportPrintout(std::unique_ptr<QPagedPaintDevice> device, ReportCursor cursor, ReportKind kind)
    : device_(std::move(device)), cursor_(std::move(cursor)), printer_(*device_, HeaderOf(kind)) {}

bool ReportPrintout::PrintNextRow() {
    const ReportRow* row = cursor_.Row(printed_);
    if (!row) return false;
    QStringList cells;
    for (const std::string& text : *row) cells.append(gui::ToQString(text));
    printer_.Row(cells, kRowLines);
    ++printed_;
    return true;
}

bool ReportPrintout::Finish() {
    return printer_.Finish() && printed_ == cursor_.MatchedCount();
}

}  // namespace quorvane::console
