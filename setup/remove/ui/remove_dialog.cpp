#include "setup/remove/ui/remove_dialog.h"

#include <QTimer>

#include "platform/gui/text.h"
#include "platform/queued_call.h"

namespace quorvane::setup {

RemoveDialog::RemoveDialog(std::vector<RemovalStep> steps, Milliseconds pause)
    : Dialog("Quorvane Uninstall", "gateway-tools.md#uninstaller", nullptr), steps_(std::move(steps)), pause_(pause) {
    banner_ =
        AddBanner("delete", "Are you sure you want to remove\nthe Quorvane Agent software and\nall of its components?");
    banner_->setObjectName("Banner");
    banner_->setMinimumWidth(fontMetrics().horizontalAdvance(kNotRemovedText));
    for (size_t i = 0; i < steps_.size(); ++i) {
        lines_.push_back(gui::Label(" "));
        Body().addWidget(lines_.back());
    }
    OkButton()->setText("Ok");
}

bool RemoveDialog::OnOK() {
    if (stage_ == Stage::Asking) StartRemoval();
    return stage_ == Stage::Done;
}

void RemoveDialog::StartRemoval() {
    stage_ = Stage::Removing;
    banner_->clear();
    OkButton()->setEnabled(false);
    CancelButton()->setEnabled(false);
    StartStep(0);
}

void RemoveDialog::StartStep(size_t index) {
    if (index == steps_.size()) return Finish();
    lines_[index]->setText(gui::ToQString(steps_[index].running_text));
    worker_ = std::jthread([this, index] {
        const bool completed = steps_[index].run();
        QueueCall(this, [=, this] { QTimer::singleShot(pause_, this, [=, this] { EndStep(index, completed); }); });
    });
}

void RemoveDialog::EndStep(size_t index, bool completed) {
    failed_ = failed_ || !completed;
    lines_[index]->setText(gui::ToQString(steps_[index].OutcomeText(completed)));
    QTimer::singleShot(pause_, this, [=, this] { StartStep(index + 1); });
}

void RemoveDialog::Finish() {
    stage_ = Stage::Done;
    for (QLabel* line : lines_) line->setEnabled(failed_);  // after a failure they are what there is to read
    banner_->setText(failed_ ? kNotRemovedText : kRemovedText);
    OkButton()->setEnabled(true);
    OkButton()->setFocus();
}

}  // namespace quorvane::setup
