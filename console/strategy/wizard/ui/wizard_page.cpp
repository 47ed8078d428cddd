#include "console/strategy/wizard/ui/wizard_page.h"

#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

// The same for every page, so that the buttons stay under the pointer.
constexpr QSize kPageSize(620, 450);

}  // namespace

WizardPage::WizardPage(const QString& banner, const QString& help, const QString& forward, QWidget* parent)
    : Dialog(kWizardTitle, help, parent, {}) {
    AddBanner("wizard", banner);
    back_ = AddButton(
        "< &Back", this, [this] { OnBack(); }, QDialogButtonBox::ActionRole);
    next_ = AddButton(
        forward, this, [this] { OnNext(); }, QDialogButtonBox::ActionRole);
    next_->setDefault(true);
    cancel_ = AddButton("&Cancel", this, &WizardPage::OnCancelButton, QDialogButtonBox::ActionRole);
    resize(kPageSize);
}

void WizardPage::OnCancelButton() {
    if (AskYesNo("Are you sure want  to exit the Wizard? Please remember that answering 'Yes' to this question you "
                 "cause all the changes to be lost.",
                 kWizardTitle))
        EndPage(WizardStep::Leave);
}

}  // namespace quorvane::console
