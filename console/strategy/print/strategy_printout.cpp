#include "console/strategy/print/strategy_printout.h"

#include <fmt/printf.h>

#include "console/strategy/print/used_objects.h"
#include "console/strategy/rule_text.h"
#include "platform/gui/page_printer.h"
#include "platform/gui/text.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr int kRulesPerPage = 18;
constexpr int kLinesPerRule = 3;
constexpr int kLinesBeforeBreak = 5;  // the object list's heading never ends a page
constexpr double kGapLines = 0.5;

// The widths are in 24ths of the page. Comments are not printed.
constexpr std::pair<RuleColumn, int> kPrintedColumns[] = {
    {RuleColumn::Number, 2},  {RuleColumn::Source, 4}, {RuleColumn::Destination, 4},
    {RuleColumn::Service, 2}, {RuleColumn::Time, 7},   {RuleColumn::Action, 5},
};

class StrategyPrintout {
public:
    StrategyPrintout(const CFilter& strategy, QPagedPaintDevice& device)
        : strategy_(strategy), printer_(device, [this](gui::PagePrinter&) { StartPage(); }) {}

    bool Print() {
        PrintRules();
        PrintObjects();
        return printer_.Finish();
    }

private:
    void StartPage() {
        printer_.FramePage();
        printer_.SkipLines(kGapLines);
        printer_.Title(gui::ToQString(fmt::sprintf(" %s   strategy  Author %s    Page #%d ", strategy_.GetName(),
                                                   strategy_.GetAuthor(), printer_.PageNumber())));
        printer_.SkipLines(kGapLines);
        printer_.HeadingRow();
        rules_on_page_ = 0;
    }

    void PrintRules() {
        std::vector<gui::PrintColumn> columns;
        for (const auto& [column, width] : kPrintedColumns)
            columns.push_back({gui::ToQString(GetColumnName(column)), static_cast<double>(width), Qt::AlignHCenter});
        printer_.SetColumns(columns, true);

        for (size_t index = 0; index < strategy_.Rules().size(); ++index) {
            QStringList cells;
            for (const auto& [column, width] : kPrintedColumns)
                cells.append(gui::ToQString(GetCellText(strategy_.Store(), strategy_.Rules()[index], index, column)));
            if (rules_on_page_ == kRulesPerPage) printer_.NewPage();
            printer_.Row(cells, kLinesPerRule);
            ++rules_on_page_;
        }
    }

    void PrintObjects() {
        printer_.SetColumns({{"Network objects used in the strategy", 1, Qt::AlignHCenter}}, true);
        const int page = printer_.PageNumber();
        printer_.KeepTogether(kLinesBeforeBreak);
        if (printer_.PageNumber() == page) printer_.HeadingRow();  // a new page has brought it already
        printer_.SkipLines(kGapLines);
        for (const std::string& line : ListUsedObjects(strategy_)) printer_.Line(gui::ToQString(line));
    }

    const CFilter& strategy_;
    gui::PagePrinter printer_;
    int rules_on_page_ = 0;
};

}  // namespace

void PrintStrategy(const CFilter& strategy, QWidget* parent) {
    if (strategy.Rules().empty()) return;
    const std::unique_ptr<QPagedPaintDevice> device = gui::ChoosePrinter(parent);
    if (device && !StrategyPrintout(strategy, *device).Print()) ShowError("The strategy could not be printed.");
}

}  // namespace quorvane::console
