#include "console/strategy/wizard/ui/firewall_wizard.h"

#include <algorithm>

#include "console/strategy/ui/filter_editor.h"
#include "console/strategy/wizard/strategy_builder.h"
#include "console/strategy/wizard/ui/parameters_page.h"
#include "console/strategy/wizard/ui/servers_page.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr char kCaption[] = "Wizard";

void ShowInstallResult(InstallResult result, const std::string& reason) {
    if (result == InstallResult::Installed) {
        ShowInformation("The strategy has been successfully installed.", kCaption);
    } else {
        ShowError("The strategy has been saved, but it has not been installed.\n" + reason, kCaption);
    }
}

}  // namespace

void FirewallWizard::Run(ObjectId agent, QWidget* parent) {
    WizardAnswers answers;
    answers.strategy_name = proposed_name_ = ProposeStrategyName(store_, proposed_name_);
    WizardProgress progress;
    for (WizardStep step = WizardStep::Parameters;;) {
        switch (step) {
            case WizardStep::Parameters: step = CWizardParametersDlg(store_, answers, parent).RunPage(); break;
            case WizardStep::Servers: step = CWizardServersDlg(store_, answers, parent).RunPage(); break;
            case WizardStep::Review: Review(answers, progress, parent); [[fallthrough]];
            case WizardStep::Summary: step = CWizardFinishDlg(store_, answers, progress, parent).RunPage(); break;
            case WizardStep::Install: return InstallWizardStrategy(agent, progress.saved);
            case WizardStep::Leave: return;
        }
    }
}

void FirewallWizard::Review(const WizardAnswers& answers, WizardProgress& progress, QWidget* parent) {
    std::optional<CFilter> strategy = BuildStrategy(store_, answers);
    if (!strategy) return;
    progress.reviewed = true;
    const ObjectId properties = strategy->GetPropertiesId();
    FilterEditor(*strategy, parent, agents_, FilterEditor::Mode::WizardReview).Run();
    if (strategy->IsStored()) {
        progress.saved = strategy->GetId();
    } else {
        RemoveCompanion(store_, properties, ObjectType::Properties);
    }
}

void FirewallWizard::InstallWizardStrategy(ObjectId agent, ObjectId strategy) {
    const std::vector<InstallTarget*> targets = agents_.list();
    const auto target = std::ranges::find(targets, agent, &InstallTarget::AgentId);
    if (target == targets.end()) return ShowInstallResult(InstallResult::Failed, "The agent's window has been closed.");
    (*target)->InstallStrategy(strategy, QueuedFor(*this, ShowInstallResult));
}

}  // namespace quorvane::console
