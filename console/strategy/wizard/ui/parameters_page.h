#pragma once

#include <QGridLayout>

#include "console/strategy/wizard/ui/wizard_page.h"
#include "console/strategy/wizard/wizard_answers.h"
#include "platform/gui/fields.h"

namespace quorvane::console {

// The first page: the strategy's name, the local networks, and what the Internet may reach.
class CWizardParametersDlg : public WizardPage {
public:
    CWizardParametersDlg(ObjectStore& store, WizardAnswers& answers, QWidget* parent);

private:
    void AddQuestion(QGridLayout& grid, const QString& question, bool& answer);
    void OnNext() override;

    ObjectStore& store_;
    WizardAnswers& answers_;
    gui::TextField* name_;
    gui::TextField* address_;
};

}  // namespace quorvane::console
