#include "console/shell/ui/traffic_control_box.h"

#include "console/shell/ui/object_editor.h"

namespace quorvane::console {
namespace {

constexpr uint32_t kMaxKilobytes = UINT32_MAX / TrafficControl::kBytesPerKilobyte;
constexpr int kLimitDigits = 7;
constexpr int kMinuteDigits = 5;

}  // namespace

TrafficControlBox::TrafficControlBox(const TrafficControl& traffic)
    : limit_(new gui::NumberField(kLimitDigits, traffic.limit_bytes / TrafficControl::kBytesPerKilobyte)),
      minutes_(new gui::NumberField(kMinuteDigits, traffic.suspend_minutes)) {
    LayOut();
    enabled_->setChecked(traffic.enabled);
    ShowTrafficAction(traffic.actions);
    connect(enabled_, &QCheckBox::toggled, this, &TrafficControlBox::EnableTrafficControls);
    connect(suspend_, &QRadioButton::toggled, this, &TrafficControlBox::EnableTrafficControls);
    for (QRadioButton* pass : {pass_with_alert_, pass_with_log_})
        connect(pass, &QRadioButton::clicked, this, [this] { ShowTrafficAction(ChosenActions()); });
}

void TrafficControlBox::LayOut() {
    setLayout(gui::Column({enabled_, settings_}));
    layout()->setContentsMargins({});
    auto* form = new gui::Form(settings_);
    form->setContentsMargins(enabled_->iconSize().width(), 0, 0, 0);
    form->Add("&Data traffic limit:", limit_, "KB");

    minutes_->setObjectName("Suspension minutes");
    minutes_->setAccessibleName(minutes_->objectName());
    QVBoxLayout* actions = gui::Column({pass_with_alert_, pass_with_log_});
    actions->addLayout(gui::Row({suspend_, minutes_, gui::Label("minutes"), alert_, log_, gui::kStretch}));
    form->addRow("Above the limit:", actions);
    for (QCheckBox* box : {alert_, log_}) {
        QSizePolicy policy = box->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        box->setSizePolicy(policy);
    }
}

void TrafficControlBox::ShowTrafficAction(uint16_t actions) {
    alert_->setChecked(actions & TrafficControl::kAlert);
    log_->setChecked(actions & TrafficControl::kLog);
    QRadioButton* pass = alert_->isChecked() ? pass_with_alert_ : pass_with_log_;
    (actions & TrafficControl::kSuspend ? suspend_ : pass)->setChecked(true);
    EnableTrafficControls();
}

void TrafficControlBox::EnableTrafficControls() {
    settings_->setEnabled(enabled_->isChecked());
    minutes_->setEnabled(suspend_->isChecked());
    alert_->setVisible(suspend_->isChecked());
    log_->setVisible(suspend_->isChecked());
}

uint16_t TrafficControlBox::ChosenActions() const {
    if (pass_with_alert_->isChecked()) return TrafficControl::kPass | TrafficControl::kAlert;
    if (pass_with_log_->isChecked()) return TrafficControl::kPass | TrafficControl::kLog;
    return TrafficControl::kSuspend | (alert_->isChecked() ? TrafficControl::kAlert : 0) |
           (log_->isChecked() ? TrafficControl::kLog : 0);
}

bool TrafficControlBox::ReadTrafficSettings(TrafficControl& traffic) {
    uint32_t kilobytes =
        limit_->Value(1, kMaxKilobytes).value_or(traffic.limit_bytes / TrafficControl::kBytesPerKilobyte);
    uint16_t minutes = minutes_->Value(0, UINT16_MAX).value_or(traffic.suspend_minutes);
    if (limit_->isEnabled() && !ReadNumber(limit_, "Data traffic limit", 1, kMaxKilobytes, kilobytes)) return false;
    if (minutes_->isEnabled() && !ReadNumber(minutes_, "Suspend", 1, UINT16_MAX, minutes)) return false;
    traffic.enabled = enabled_->isChecked();
    traffic.limit_bytes = kilobytes * TrafficControl::kBytesPerKilobyte;
    traffic.actions = ChosenActions();
    traffic.suspend_minutes = minutes;
    return true;
}

}  // namespace quorvane::console
