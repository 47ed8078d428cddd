#include "console/strategy/nat_editor/priority_dialog.h"

#include "console/strategy/nat_strategy.h"

namespace quorvane::console {
namespace {

constexpr std::pair<uint16_t, const char*> kPriorities[] = {
    {NatAssignment::kHighPriority, "High"},
    {NatAssignment::kMediumPriority, "Medium"},
    {NatAssignment::kLowPriority, "Low"},
};

}  // namespace

QString GetPriorityText(uint16_t priority) {
    for (const auto& [value, text] : kPriorities)
        if (value == priority) return text;
    return {};
}

CNATPriorityDlg::CNATPriorityDlg(uint16_t priority, QWidget* parent)
    : Dialog("Priority", {}, parent), choice_(AddForm()->Add("Priority:", new QComboBox)) {
    for (const auto& [value, text] : kPriorities) choice_->addItem(text, value);
    choice_->setCurrentText(GetPriorityText(priority));
}

}  // namespace quorvane::console
