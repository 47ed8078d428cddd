#include "dbtools/browser/ui/time_bound_box.h"

#include <algorithm>
#include <ctime>

#include <QGridLayout>

#include "platform/clock.h"
#include "platform/gui/form.h"

namespace quorvane::dbtools {
namespace {

struct TimeField {
    const char* label;
    int std::tm::*member;
    int offset;  // of the number shown from the member's
    int lowest;
    int highest;
};

constexpr TimeField kFields[] = {{"DD", &std::tm::tm_mday, 0, 1, 31},
                                 {"MM", &std::tm::tm_mon, 1, 1, 12},
                                 {"YYYY", &std::tm::tm_year, 1900, 1900, 9999},
                                 {"Hour", &std::tm::tm_hour, 0, 0, 23},
                                 {"Min", &std::tm::tm_min, 0, 0, 59}};

}  // namespace

TimeBoundBox::TimeBoundBox(const QString& title, const QString& open_text) : open_(new QRadioButton(open_text)) {
    auto* date = new QWidget;
    QGroupBox* box = gui::Group(title);
    box->setLayout(gui::Column({open_, limited_, date}));
    setLayout(gui::Column({box}));
    layout()->setContentsMargins({});
    auto* grid = new QGridLayout(date);
    grid->setContentsMargins({});
    for (int column = 0; const TimeField& field : kFields) {
        QSpinBox* number = fields_.emplace_back(new QSpinBox);
        number->setRange(field.lowest, field.highest);
        QLabel* label = gui::Label(field.label);
        label->setBuddy(number);
        grid->addWidget(label, 0, column);
        grid->addWidget(number, 1, column++);
    }
    date->setEnabled(false);
    connect(limited_, &QRadioButton::toggled, date, &QWidget::setEnabled);
}

void TimeBoundBox::Show(const CRecordFilter::Bound& bound) {
    (bound.set ? limited_ : open_)->setChecked(true);
    const std::tm local = LocalTime(bound.time);
    for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->setValue(local.*kFields[i].member + kFields[i].offset);
}

void TimeBoundBox::ReadInto(CRecordFilter::Bound& bound) const {
    bound.set = limited_->isChecked();
    if (!bound.set) return;
    std::tm local{.tm_isdst = -1};
    for (size_t i = 0; i < fields_.size(); ++i) local.*kFields[i].member = fields_[i]->value() - kFields[i].offset;
    // A time beyond either end of the column's range means that end: "through 1960" must not select everything.
    bound.time = static_cast<uint32_t>(std::clamp<std::time_t>(std::mktime(&local), 0, kLatestTime));
}

}  // namespace quorvane::dbtools
