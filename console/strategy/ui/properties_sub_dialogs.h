#pragma once

#include <vector>

#include "console/strategy/filter_properties.h"
#include "console/strategy/ui/destination_list.h"
#include "console/strategy/ui/network_list.h"
#include "console/strategy/ui/setting_fields.h"
#include "platform/gui/dialog.h"

// The small dialogs behind the buttons of a strategy's properties. Each changes the settings only when it ends with OK.
namespace quorvane::console {

class CPropertiesSubDlg : public gui::Dialog {
protected:
    CPropertiesSubDlg(const QString& title, const QString& section, StrategySettings& settings, QWidget* parent);

    // For what is more than a number or a switch.
    virtual void StoreLists() {}

    StrategySettings& settings_;
    FirewallSettings& firewall_ = settings_.block.firewall;
    FwParams& params_ = settings_.block.params;
    SettingFields fields_;

private:
    bool OnOK() override;
};

class CAlertSettingsDlg : public CPropertiesSubDlg {
public:
    CAlertSettingsDlg(StrategySettings& settings, QWidget* parent);

private:
    void StoreLists() override { settings_.alert_destinations = destinations_->Entries(); }

    DestinationList* destinations_;
};

class CLogSettingsDlg : public CPropertiesSubDlg {
public:
    CLogSettingsDlg(StrategySettings& settings, QWidget* parent);
};

class CRealTimeEventsDlg : public CPropertiesSubDlg {
public:
    CRealTimeEventsDlg(StrategySettings& settings, QWidget* parent);

private:
    struct ResponseLabels {
        QString alert;
        QString log;
        QString suspend;
    };

    gui::NumberField* Minutes(uint16_t& setting);
    void AddResponse(gui::Form& form, OffenceWatch& watch, const ResponseLabels& labels);
};

class CTrafficLimitDlg : public CPropertiesSubDlg {
public:
    CTrafficLimitDlg(StrategySettings& settings, const std::vector<TrafficHost>& hosts, QWidget* parent);
};

class CSpecialServicesDlg : public CPropertiesSubDlg {
public:
    CSpecialServicesDlg(StrategySettings& settings, QWidget* parent);
};

class CSpoofingControlDlg : public CPropertiesSubDlg {
public:
    CSpoofingControlDlg(StrategySettings& settings, const ObjectStore& store, QWidget* parent);

private:
    void StoreLists() override { settings_.spoofing_networks = networks_->Entries(); }

    NetworkList* networks_;
};

// The properties offer no button for this one: the console reaches its agents on the standard ports only.
class CAdvancedSettingsDlg : public CPropertiesSubDlg {
public:
    CAdvancedSettingsDlg(StrategySettings& settings, QWidget* parent);
};

}  // namespace quorvane::console
