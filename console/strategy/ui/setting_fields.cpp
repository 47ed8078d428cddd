#include "console/strategy/ui/setting_fields.h"

#include "console/shell/messages.h"
#include "platform/gui/dialog.h"

namespace quorvane::console {
namespace {

constexpr int kIndent = 22;

bool InUse(const QWidget* widget) {
    return widget->isEnabledTo(widget->window());
}

}  // namespace

void SettingFields::TiedButton::Load() const {
    button->setChecked(bit == 0 ? *setting != 0 : (*setting & bit) != 0);
}

void SettingFields::TiedButton::Store() const {
    if (bit == 0) {
        *setting = button->isChecked();
    } else {
        *setting = button->isChecked() ? *setting | bit : *setting & ~bit;
    }
}

gui::NumberField* SettingFields::Number(uint16_t& setting, SettingRange range, int digits) {
    numbers_.push_back({new gui::NumberField(digits, setting), &setting, range});
    return numbers_.back().field;
}

void SettingFields::LoadSettings() {
    for (const TiedNumber& number : numbers_) number.field->SetValue(*number.setting);
    for (const TiedButton& button : buttons_) button.Load();
}

bool SettingFields::StoreSettings() {
    for (const auto& [field, setting, range] : numbers_) {
        if (InUse(field) && !field->Value(range.lowest, range.highest))
            return gui::Refuse(field, OutOfRangeText(range.name, range.lowest, range.highest));
    }
    for (const TiedNumber& number : numbers_)
        if (InUse(number.field)) *number.setting = static_cast<uint16_t>(*number.field->Value());
    for (const TiedButton& tied : buttons_)
        if (InUse(tied.button)) tied.Store();
    return true;
}

void EnableWith(QAbstractButton* button, QWidget* dependent) {
    dependent->setEnabled(button->isChecked());
    QObject::connect(button, &QAbstractButton::toggled, dependent, &QWidget::setEnabled);
}

gui::Form* AddDependentForm(gui::Form& form, QAbstractButton* button) {
    form.Add(button);
    auto* dependent = new gui::Form(form.Add(new QWidget));
    dependent->setContentsMargins(kIndent, 0, 0, 0);
    EnableWith(button, dependent->parentWidget());
    return dependent;
}

}  // namespace quorvane::console
