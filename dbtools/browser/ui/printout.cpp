#include "dbtools/browser/ui/printout.h"

#include "console/logs/record_texts.h"
#include "platform/clock.h"
#include "platform/gui/text.h"

namespace quorvane::dbtools {
namespace {

// The gap above an entry, its three lines, and one more in case the first has to wrap.
constexpr int kEntryLines = 5;

QString PageLabel(const gui::PagePrinter& printer) {
    return QString::asprintf("Page %3d", printer.PageNumber());
}

void PrintLines(gui::PagePrinter& printer, const std::vector<ListingLine>& lines) {
    printer.SkipLines(1);
    for (const ListingLine& line : lines) {
        std::vector<gui::TextRun> runs;
        for (const Labelled& item : line) {
            runs.push_back({gui::ToQString(item.label)});
            runs.push_back({gui::ToQString(item.value), true});
        }
        printer.Line(runs);
    }
}

template <typename Record>
class ListingPrintout : public Printout {
public:
    ListingPrintout(std::unique_ptr<QPagedPaintDevice> device, Listing<Record> listing)
        : device_(std::move(device)), listing_(std::move(listing)), printer_(*device_, PrintPageTop) {
        printer_.NewPage();
        PrintLines(printer_, listing_.FilterLines());
    }

    bool Step() override {
        if (listing_.AtEnd()) return false;
        if (const std::vector<ListingLine> entry = listing_.Step(); !entry.empty()) {
            printer_.KeepTogether(kEntryLines);
            PrintLines(printer_, entry);
        }
        return true;
    }

    int64_t Entries() const override { return listing_.Entries(); }
    bool Finish() override { return printer_.Finish(); }
    void Cancel() override { printer_.Cancel(); }

private:
    static void PrintPageTop(gui::PagePrinter& printer) {
        if (printer.PageNumber() > 1) return printer.Title({}, PageLabel(printer));
        printer.Title(gui::ToQString(Listing<Record>::Title()));
        printer.Title({}, PageLabel(printer), gui::ToQString("Date:" + console::FullTimeText(SystemClock().Now())));
    }

    std::unique_ptr<QPagedPaintDevice> device_;
    Listing<Record> listing_;
    gui::PagePrinter printer_;
};

}  // namespace

template <typename Record>
std::unique_ptr<Printout> StartPrintout(std::unique_ptr<QPagedPaintDevice> device, Listing<Record> listing) {
    return std::make_unique<ListingPrintout<Record>>(std::move(device), std::move(listing));
}

template std::unique_ptr<Printout> StartPrintout(std::unique_ptr<QPagedPaintDevice>, Listing<AlertRecord>);
template std::unique_ptr<Printout> StartPrintout(std::unique_ptr<QPagedPaintDevice>, Listing<LogRecord>);

}  // namespace quorvane::dbtools
