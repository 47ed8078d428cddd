#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "console/agentlink/temp_rule.h"
#include "console/agentlink/ui/command_panes.h"
#include "platform/gui/form.h"

class QAbstractButton;

namespace quorvane::console {

class CTempRulePane : public CCommandPane {
public:
    CTempRulePane(const AgentSession& session, CommandPreset preset);

    Sender Execute() override;

private:
    // One of the rule's three parts: the preset's, until an object is chosen for it.
    struct Choice {
        ObjectId object = kNoObject;
        QLineEdit* text = nullptr;
    };

    void AddChoice(gui::Form& form, const QString& name, Choice& choice, const std::string& preset_text);
    void OpenChooser(Choice& choice);
    void AddActions(gui::Form& form);
    std::optional<TempRuleRecord> ReadRule();

    const CommandPreset preset_;
    Choice source_;
    Choice destination_;
    Choice service_;
    std::vector<std::pair<QAbstractButton*, uint16_t>> actions_;
    gui::NumberField* lifetime_;
};

}  // namespace quorvane::console
