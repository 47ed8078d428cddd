#pragma once

#include "console/logs/record_presenter.h"
#include "platform/gui/dialog.h"

namespace quorvane::console {

// One alert or log record in full.
class CAlertDetailsDlg : public gui::Dialog {
public:
    CAlertDetailsDlg(const RecordDetails& details, QWidget* parent);
};

}  // namespace quorvane::console
