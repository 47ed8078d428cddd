#include "utils/report/ui/report_dialog.h"

#include "platform/messages/message_box.h"
#include "utils/report/report.h"

namespace quorvane::report {
namespace {

constexpr int kLongestMessage = 10239;
constexpr int kLinesShown = 10;

}  // namespace

ReportDialog::ReportDialog()
    : Dialog("Telvar", "gateway-tools.md#support-report", nullptr), message_(new gui::NotesField(kLongestMessage)) {
    QLabel* label = gui::Label("Your comments or message:");
    label->setBuddy(message_);
    message_->setMinimumHeight(kLinesShown * fontMetrics().lineSpacing());
    Body().addWidget(label);
    Body().addWidget(message_, 1);
    Body().addWidget(
        gui::Label("Use the edit box above to describe any problem you encountered using\n"
                   "the Quorvane products. By pressing the OK pushbutton your message\n"
                   "will stored in a file REPORT.TXT which has to be attached every time\n"
                   "you contact us for a technical support."));
}

bool ReportDialog::OnOK() {
    std::string text = message_->Value();
    std::erase(text, '\r');
    std::string problem;
    if (PrintRep(text, problem)) return true;
    ShowError(problem);
    return false;
}

}  // namespace quorvane::report
