#include "console/strategy/ui/activity_time_dialog.h"

#include <QGridLayout>

namespace quorvane::console {
namespace {

constexpr int kDigits = 2;
constexpr int kEndMinuteDigits = 3;
constexpr int kDayRows = 4;
constexpr const char* kDayLabels[kDaysOfWeek] = {"Sun&day",   "&Monday", "&Tuesday", "&Wednesday",
                                                 "Th&ursday", "&Friday", "&Saturday"};

gui::NumberField* TwoDigitField(int value, int max_digits, const QString& name) {
    auto* field = new gui::NumberField(max_digits);
    field->setText(QString::asprintf("%02d", value));
    field->setObjectName(name);
    field->setAccessibleName(name);
    return field;
}

}  // namespace

CActivityTimeDlg::CActivityTimeDlg(ActivityTime& time, QWidget* parent)
    : Dialog("Rule activity time", "strategies.md#rule-activity-time", parent), time_(time) {
    gui::Form* hours = AddGroup("Hours");
    start_ = AddTimeRow(*hours, "Start time", time.Start(), kDigits);
    end_ = AddTimeRow(*hours, "End time", time.End(), kEndMinuteDigits);
    AddDays();
    start_.hour->selectAll();
}

CActivityTimeDlg::TimeFields CActivityTimeDlg::AddTimeRow(gui::Form& form, const QString& label, TimeOfDay time,
                                                          int minute_digits) {
    const TimeFields fields{TwoDigitField(time.hour, kDigits, label + " hour"),
                            TwoDigitField(time.minute, minute_digits, label + " minute")};
    form.addRow(label, gui::Row({fields.hour, gui::Label(":"), fields.minute, gui::kStretch}));
    return fields;
}

void CActivityTimeDlg::AddDays() {
    QGroupBox* box = gui::Group("Days");
    Body().addWidget(box);
    auto* grid = new QGridLayout(box);
    for (int place = 0; place < kDaysOfWeek; ++place) {
        const int day = (place + 1) % kDaysOfWeek;  // the week is shown from Monday on
        days_[day] = new QCheckBox(kDayLabels[day]);
        days_[day]->setChecked(time_.AppliesOn(day));
        grid->addWidget(days_[day], place % kDayRows, place / kDayRows);
    }
}

// A field without a number counts as 0.
std::optional<TimeOfDay> CActivityTimeDlg::ReadTime(const TimeFields& fields, const std::string& refusal) {
    const TimeOfDay time{static_cast<int>(fields.hour->Value().value_or(0)),
                         static_cast<int>(fields.minute->Value().value_or(0))};
    const bool is_hour = time.hour <= kLastMinute.hour;
    if (is_hour && time.minute <= kLastMinute.minute) return time;
    gui::Refuse(is_hour ? fields.minute : fields.hour, refusal);
    return std::nullopt;
}

bool CActivityTimeDlg::OnOK() {
    const std::optional<TimeOfDay> start = ReadTime(start_, "Invalid start time specified.");
    if (!start) return false;
    const std::optional<TimeOfDay> end = ReadTime(end_, "Invalid end time specified.");
    if (!end) return false;

    uint8_t days = 0;
    for (int day = 0; day < kDaysOfWeek; ++day) days |= days_[day]->isChecked() << day;
    time_ = ActivityTime::Between(*start, *end, days);
    return true;
}

}  // namespace quorvane::console
