#pragma once

#include <vector>

#include "console/shell/ui/object_editor.h"
#include "console/strategy/filter_properties.h"
#include "console/strategy/ui/network_list.h"
#include "console/strategy/ui/setting_fields.h"

namespace quorvane::console {

// Edits the properties of a firewall strategy. OK stores them; after Cancel the object is of no further use.
class PropertiesDialog : public ObjectEditor {
public:
    PropertiesDialog(CFilterProperties& properties, QWidget* parent);

private:
    void AddFrameSettings(QBoxLayout& column);
    void AddSynFloodSettings(QBoxLayout& column);
    QLayout* SubDialogButtons();
    void OnDefault();
    bool ReadDialogData() override;

    CFilterProperties& properties_;
    StrategySettings& settings_ = properties_.Settings();
    std::vector<TrafficHost> traffic_hosts_ = CollectTrafficHosts(properties_.Store());
    SettingFields fields_;
    NetworkList* monitored_;
};

}  // namespace quorvane::console
