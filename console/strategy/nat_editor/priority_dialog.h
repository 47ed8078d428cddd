#pragma once

#include <cstdint>

#include <QComboBox>

#include "platform/gui/dialog.h"

namespace quorvane::console {

// "High", "Medium" or "Low"; empty for a value that is none of them.
QString GetPriorityText(uint16_t priority);

// Chooses the priority of a dynamic assignment.
class CNATPriorityDlg : public gui::Dialog {
public:
    CNATPriorityDlg(uint16_t priority, QWidget* parent);

    uint16_t GetPriority() const { return static_cast<uint16_t>(choice_->currentData().toUInt()); }

private:
    QComboBox* choice_;
};

}  // namespace quorvane::console
