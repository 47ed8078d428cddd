#pragma once

#include "platform/gui/dialog.h"
#include "platform/gui/fields.h"

namespace quorvane::report {

// Takes the user's description of a problem and writes the support report.
class ReportDialog : public gui::Dialog {
public:
    ReportDialog();

private:
    bool OnOK() override;

    gui::NotesField* message_;
};

}  // namespace quorvane::report
