#include "console/strategy/wizard/ui/finish_page.h"

#include <fmt/printf.h>

#include "console/strategy/wizard/strategy_builder.h"
#include "platform/gui/text.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

bool AgreesToInstallLater() {
    return ShowMessage({.text = "The strategy   created by the Wizard has not been installed into the agent. Please "
                                "note that you have to install it later by executing the 'Install strategy' command. "
                                "Press OK to exit or Cancel to return to Wizard.",
                        .icon = MessageIcon::Question,
                        .buttons = MessageButtons::OkCancel,
                        .caption = kWizardTitle}) == Answer::Ok;
}

}  // namespace

CWizardFinishDlg::CWizardFinishDlg(ObjectStore& store, const WizardAnswers& answers, WizardProgress& progress,
                                   QWidget* parent)
    : WizardPage("The Quorvane Wizard has built the following strategy for you:", "wizard.md#summary", "&Finish",
                 parent),
      store_(store),
      answers_(answers),
      progress_(progress) {
    AddSummary();
    Body().addStretch();
    Body().addWidget(gui::Paragraph(
        "Please remember:The Wizard has built a basic strategy which may satisfy the most common security "
        "requirements. In order to build more sofisticated strategy please use the Strategy Editor."));
    QPushButton* edit = gui::Button("&Edit", this, [this] { EndPage(WizardStep::Review); });
    Body().addLayout(gui::Row(
        {gui::Label("Press "), edit, gui::Label("to review/edit the strategy built by Wizard."), gui::kStretch}));

    back_->setEnabled(!progress.reviewed);
    for (QPushButton* button : {edit, cancel_}) button->setEnabled(progress.saved == kNoObject);
    next_->setFocus();
}

void CWizardFinishDlg::AddSummary() {
    gui::Form* summary = AddGroup(gui::ToQString(answers_.strategy_name).replace('&', "&&"));
    summary->Add(gui::Paragraph(
        "All hosts in your network will always be able to access any host in the Internet for any services."));
    if (answers_.AllowsAnyServer()) summary->Add(gui::Label("Any host in the Internet will be able to access:"));
    for (const PublicServer& server : answers_.servers)
        if (server.allowed)
            summary->Add(gui::Label(gui::ToQString(fmt::sprintf(server.kind->summary, server.address))));
    if (answers_.allows_ping)
        summary->Add(gui::Paragraph("Your network will be accessible by the ICMP protocol from  the Internet"));
}

void CWizardFinishDlg::OnBack() {
    EndPage(answers_.AllowsAnyServer() ? WizardStep::Servers : WizardStep::Parameters);
}

void CWizardFinishDlg::OnFinish() {
    const bool install = AskYesNo("Would you like to install this strategy into agent ?", kWizardTitle);
    if (!install && !AgreesToInstallLater()) return;
    if (progress_.saved == kNoObject) progress_.saved = BuildAndSaveStrategy(store_, answers_);
    if (progress_.saved != kNoObject) EndPage(install ? WizardStep::Install : WizardStep::Leave);
}

}  // namespace quorvane::console
