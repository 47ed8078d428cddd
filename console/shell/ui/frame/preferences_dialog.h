#pragma once

#include <utility>
#include <vector>

#include <QCheckBox>

#include "console/shell/settings.h"
#include "platform/gui/dialog.h"

namespace quorvane::console {

class CPreferencesDlg : public gui::Dialog {
public:
    CPreferencesDlg(SharedSettings& settings, QWidget* parent);

private:
    using Setting = bool ConsoleSettings::*;

    QCheckBox* AddBox(gui::Form& group, const QString& text, Setting setting);
    bool OnOK() override;

    SharedSettings& settings_;
    std::vector<std::pair<QCheckBox*, Setting>> boxes_;
};

}  // namespace quorvane::console
