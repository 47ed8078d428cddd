#pragma once

#include "console/strategy/wizard/ui/wizard_page.h"
#include "console/strategy/wizard/wizard_answers.h"

namespace quorvane::console {

// What has become of the answers so far.
struct WizardProgress {
    bool reviewed = false;       // the objects are stored, so the answers can no longer be changed
    ObjectId saved = kNoObject;  // the strategy; once it is saved, only Finish is left
};

// The last page: sums the answers up, and saves the strategy.
class CWizardFinishDlg : public WizardPage {
public:
    CWizardFinishDlg(ObjectStore& store, const WizardAnswers& answers, WizardProgress& progress, QWidget* parent);

private:
    void AddSummary();
    void OnBack() override;
    void OnNext() override { OnFinish(); }
    void OnFinish();

    ObjectStore& store_;
    const WizardAnswers& answers_;
    WizardProgress& progress_;
};

}  // namespace quorvane::console
