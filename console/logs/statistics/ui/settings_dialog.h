#pragma once

#include <vector>

#include <QCheckBox>

#include "console/shell/settings.h"
#include "platform/gui/dialog.h"
#include "platform/gui/fields.h"

namespace quorvane::console {

class CStatisticsSettingsDlg : public gui::Dialog {
public:
    CStatisticsSettingsDlg(SharedSettings& settings, QWidget* parent);

protected:
    bool OnOK() override;

private:
    SharedSettings& settings_;
    QCheckBox* enable_;
    std::vector<gui::NumberField*> fields_;
};

}  // namespace quorvane::console
