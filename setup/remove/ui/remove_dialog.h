#pragma once

#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/gui/dialog.h"
#include "setup/remove/removal_steps.h"

namespace quorvane::setup {

// Asks once, then runs the removal and shows each step. It cannot be closed meanwhile.
class RemoveDialog : public gui::Dialog {
public:
    // The pause gives the user time to read each line.
    explicit RemoveDialog(std::vector<RemovalStep> steps, Milliseconds pause = Milliseconds(500));

    void StartRemoval();
    bool Failed() const { return failed_; }

private:
    enum class Stage { Asking, Removing, Done };

    bool OnOK() override;
    bool OnCancel() override { return stage_ != Stage::Removing; }
    void StartStep(size_t index);
    void EndStep(size_t index, bool completed);
    void Finish();

    std::vector<RemovalStep> steps_;
    Milliseconds pause_;
    Stage stage_ = Stage::Asking;
    bool failed_ = false;
    QLabel* banner_;
    std::vector<QLabel*> lines_;
    std::jthread worker_;  // stopping the service takes seconds
};

}  // namespace quorvane::setup
