#include "console/logs/statistics/ui/settings_dialog.h"

#include "platform/gui/read_integer.h"

namespace quorvane::console {
namespace {

constexpr int kDigits = 5;

struct NumberSetting {
    const char* label;
    const char* unit;
    uint32_t ConsoleSettings::*setting;
    uint32_t stored_per_unit;
    uint32_t lowest;
    uint32_t highest;
};

constexpr NumberSetting kNumbers[] = {
    {"Connections &polling interval:", "minutes", &ConsoleSettings::statistics_polling_seconds, 60, 10, 1440},
    {"Each poll &gets connections for:", "hours", &ConsoleSettings::statistics_receive_minutes, 60, 1, 24},
    {"&Time-out:", "seconds", &ConsoleSettings::statistics_timeout_seconds, 1, 10, 10000},
};

}  // namespace

CStatisticsSettingsDlg::CStatisticsSettingsDlg(SharedSettings& settings, QWidget* parent)
    : Dialog("Statistics settings", "statistics.md#statistics-settings", parent), settings_(settings) {
    const ConsoleSettings now = settings.Get();
    gui::Form* form = AddForm();
    enable_ = form->Add(new QCheckBox("&Enable get connections"));
    enable_->setChecked(now.statistics_enabled);
    for (const NumberSetting& number : kNumbers) {
        auto* field = form->Add(
            number.label, new gui::NumberField(kDigits, now.*number.setting / number.stored_per_unit), number.unit);
        form->SetRowEnabled(field, now.statistics_enabled);
        connect(enable_, &QCheckBox::toggled, field, [=](bool on) { form->SetRowEnabled(field, on); });
        fields_.push_back(field);
    }
}

bool CStatisticsSettingsDlg::OnOK() {
    ConsoleSettings chosen = settings_.Get();
    chosen.statistics_enabled = enable_->isChecked();
    auto field = fields_.begin();
    for (const NumberSetting& number : kNumbers) {
        if (!gui::ReadInteger(*field++, number.lowest, number.highest, chosen.*number.setting)) return false;
        chosen.*number.setting *= number.stored_per_unit;
    }
    settings_.Set(chosen);
    return true;
}

}  // namespace quorvane::console
