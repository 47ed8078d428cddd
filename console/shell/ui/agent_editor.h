#pragma once

#include <QCheckBox>
#include <QRadioButton>

#include "console/shell/agent.h"
#include "console/shell/ui/machine_editor.h"

namespace quorvane::console {

// The "Agent settings" dialog. After OK its creator opens the agent's window, or has it reload the agent.
class AgentEditor : public MachineEditor {
    Q_OBJECT

public:
    AgentEditor(CAgent& agent, QWidget* parent);

    // Leaves only the VPN ID to be changed.
    void SetVpnIdOnly();

private:
    void AddLinkFields(const AgentSettings& settings);
    void AddTimingFields(const AgentSettings& settings);

    bool ReadDialogData() override;
    AgentSettings CurrentSettings() const;
    bool ReadTiming(AgentSettings& settings);
    bool ReadKey(AgentSettings& settings);
    bool ReadLogEntries(AgentSettings& settings);
    bool ReadInternetAddress(AgentSettings& settings);

    CAgent& agent_;
    gui::TextField* internet_address_;
    gui::TextField* vpn_id_;
    gui::PasswordField* key_;
    QRadioButton* controlling_;
    QCheckBox* automatic_link_;
    gui::NumberField* polling_interval_;
    gui::NumberField* reply_timeout_;
    gui::NumberField* log_entries_;
    gui::NumberField* bandwidth_;
};

}  // namespace quorvane::console
