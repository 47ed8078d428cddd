#pragma once

#include <array>
#include <optional>

#include <QCheckBox>

#include "console/strategy/activity_time.h"
#include "platform/gui/dialog.h"
#include "platform/gui/fields.h"

namespace quorvane::console {

// Edits when a rule applies. Only OK changes `time`.
class CActivityTimeDlg : public gui::Dialog {
public:
    CActivityTimeDlg(ActivityTime& time, QWidget* parent);

private:
    struct TimeFields {
        gui::NumberField* hour = nullptr;
        gui::NumberField* minute = nullptr;
    };

    static TimeFields AddTimeRow(gui::Form& form, const QString& label, TimeOfDay time, int minute_digits);
    static std::optional<TimeOfDay> ReadTime(const TimeFields& fields, const std::string& refusal);
    void AddDays();
    bool OnOK() override;

    ActivityTime& time_;
    TimeFields start_;
    TimeFields end_;
    std::array<QCheckBox*, kDaysOfWeek> days_{};
};

}  // namespace quorvane::console
