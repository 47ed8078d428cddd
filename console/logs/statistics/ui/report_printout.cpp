#include "console/logs/statistics/ui/report_printout.h"

#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

constexpr int kRowLines = 2;

struct PageLayout {
    QString title;
    std::vector<gui::PrintColumn> columns;
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft;
constexpr Qt::Alignment kCentred = Qt::AlignHCenter;

// The cells are left-aligned; some headings are centred over them. The factors are shares of the page's width: the
// host activity report's, with the room between its columns, would run past the page, and are scaled to fit it.
PageLayout LayoutOf(ReportKind kind) {
    if (kind == ReportKind::HostActivity) {
        return {"Hosts activity report.",
                {{"Date", 0.15, kLeft, kCentred},
                 {"Host", 0.25, kLeft, kCentred},
                 {"Sent bytes", 0.10},
                 {"Received bytes", 0.10},
                 {"Started", 0.10},
                 {"Ended", 0.10},
                 {"Activity time", 0.10},
                 {"Agent", 0.10, kLeft, kCentred}}};
    }
    return {"Detailed connection report.",
            {{"Source", 0.20, kLeft, kCentred},
             {"Destination", 0.20, kLeft, kCentred},
             {"Service", 0.10},
             {"Sent", 0.10},
             {"Received", 0.10},
             {"Started", 0.10},
             {"Ended", 0.10},
             {"Agent", 0.10}}};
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
