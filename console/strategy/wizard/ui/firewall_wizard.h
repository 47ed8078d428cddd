#pragma once

#include <string>

#include <QObject>

#include "console/strategy/ui/agent_access.h"
#include "console/strategy/wizard/ui/finish_page.h"

namespace quorvane::console {

// Leads from a few questions to a firewall strategy that is saved and, on request, installed.
class FirewallWizard : public QObject {
public:
    FirewallWizard(ObjectStore& store, AgentAccess agents) : store_(store), agents_(std::move(agents)) {}

    // Returns when the last page has closed. How the installation went is told once the agent has answered.
    void Run(ObjectId agent, QWidget* parent);

private:
    void Review(const WizardAnswers& answers, WizardProgress& progress, QWidget* parent);
    void InstallWizardStrategy(ObjectId agent, ObjectId strategy);

    ObjectStore& store_;
    const AgentAccess agents_;
    std::string proposed_name_ = "Strateg1";
};

}  // namespace quorvane::console
