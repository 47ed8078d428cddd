#include "console/strategy/ui/properties_sub_dialogs.h"

#include <QHeaderView>

#include "console/shell/address_objects.h"
#include "platform/gui/row_grid.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

constexpr uint16_t kShortestKeepSeconds = 60;

}  // namespace

CPropertiesSubDlg::CPropertiesSubDlg(const QString& title, const QString& section, StrategySettings& settings,
                                     QWidget* parent)
    : Dialog(title, "strategies.md#" + section, parent), settings_(settings) {}

bool CPropertiesSubDlg::OnOK() {
    if (!fields_.StoreSettings()) return false;
    StoreLists();
    return true;
}

CAlertSettingsDlg::CAlertSettingsDlg(StrategySettings& settings, QWidget* parent)
    : CPropertiesSubDlg("Alert settings", "alert-settings", settings, parent),
      destinations_(new DestinationList(settings.alert_destinations)) {
    gui::Form* form = AddForm();
    form->Add(fields_.Switch("&Enable suspicious time derivation alert", firewall_.time_frame_alert));
    form->Add(fields_.Switch("E&nable alert on frame arrived at invalid time", firewall_.time_window_alert));
    form->Add("&Alert excessive time",
              fields_.Number(firewall_.alert_repeat_seconds, {"Alert excessive time", kShortestKeepSeconds}), "sec.");
    AddGroup("Alerts destinations")->Add(destinations_);
}

CLogSettingsDlg::CLogSettingsDlg(StrategySettings& settings, QWidget* parent)
    : CPropertiesSubDlg("Log settings", "log-settings", settings, parent) {
    gui::Form* form = AddForm();
    form->Add("Max number of log entries in the agent", gui::Label(QString::number(firewall_.log_capacity)));
    form->Add("&Logs excessive time      ( secs )",
              fields_.Number(firewall_.log_keep_seconds, {"Logs excessive time", kShortestKeepSeconds}));
}

CRealTimeEventsDlg::CRealTimeEventsDlg(StrategySettings& settings, QWidget* parent)
    : CPropertiesSubDlg("Real-time event definition", "real-time-event-definition", settings, parent) {
    OffenceWatch& passwords = firewall_.passwords;
    gui::Form* form = AddDependentForm(*AddGroup("Invalid passwords"),
                                       fields_.Switch("&Enable invalid password calculation", passwords.enabled));
    form->Add("When there are", fields_.Number(passwords.threshold, {"Events number"}), "invalid passwords");
    form->Add("within", Minutes(passwords.window_minutes), "min.");
    AddResponse(*form, passwords, {"&Alert", "&Log", "&Suspend for"});

    OffenceWatch& sessions = firewall_.short_sessions;
    form = AddDependentForm(*AddGroup("Short TCP sessions"),
                            fields_.Switch("E&nable short sessions calculation", sessions.enabled));
    form->Add("When", fields_.Number(sessions.threshold, {"Number of short TCP sessions"}), "TCP sessions");
    form->Add("shorter than", Minutes(firewall_.short_session_minutes), "min.");
    form->Add("happen in", Minutes(sessions.window_minutes), "min.");
    AddResponse(*form, sessions, {"Ale&rt", "Lo&g", "S&uspend for"});

    AddGroup("Suspicious time derivation")
        ->Add("A frame comes", Minutes(firewall_.time_frame_tolerance), "min. outside its host's usual hours");
}

gui::NumberField* CRealTimeEventsDlg::Minutes(uint16_t& setting) {
    return fields_.Number(setting, {"Time interval"});
}

void CRealTimeEventsDlg::AddResponse(gui::Form& form, OffenceWatch& watch, const ResponseLabels& labels) {
    QCheckBox* suspend = fields_.Flag(labels.suspend, watch.action, kActionSuspend);
    gui::NumberField* minutes = Minutes(watch.suspend_minutes);
    minutes->setObjectName(QString(labels.suspend).remove('&') + " minutes");
    EnableWith(suspend, minutes);
    form.addRow(gui::Row({fields_.Flag(labels.alert, watch.action, kActionAlert),
                          fields_.Flag(labels.log, watch.action, kActionLog), suspend, minutes, gui::Label("min."),
                          gui::kStretch}));
}

CTrafficLimitDlg::CTrafficLimitDlg(StrategySettings& settings, const std::vector<TrafficHost>& hosts, QWidget* parent)
    : CPropertiesSubDlg("Traffic limit settings", "traffic-limit-settings", settings, parent) {
    gui::Form* form =
        AddDependentForm(*AddForm(), fields_.Switch("&Enable traffic calculation", firewall_.traffic_watch));
    form->Add("&Traffic calculation period", fields_.Number(firewall_.traffic_minutes, {"Time period"}), "min.");

    auto* limits = form->Add(new gui::CellGrid({{"Host", 24}, {"Limit", 12}}));
    limits->verticalHeader()->hide();
    for (const TrafficHost& host : hosts) {
        const uint32_t kilobytes = host.limit.limit / TrafficControl::kBytesPerKilobyte;
        limits->AppendRow({gui::ToQString(host.name), QString("%1K").arg(kilobytes)});
    }
}

CSpecialServicesDlg::CSpecialServicesDlg(StrategySettings& settings, QWidget* parent)
    : CPropertiesSubDlg("Special services", "special-services", settings, parent) {
    gui::Form* form = AddForm();
    form->Add(fields_.Switch("E&nable FTP service control", params_.ftp_rules));
    form->Add(fields_.Switch("Ena&ble port mapper control", params_.rpc_rules));
}

CSpoofingControlDlg::CSpoofingControlDlg(StrategySettings& settings, const ObjectStore& store, QWidget* parent)
    : CPropertiesSubDlg("Spoofing control", "spoofing-control", settings, parent),
      networks_(new NetworkList(
          store, {"excepted", {"< &Add", "&Remove >", QBoxLayout::RightToLeft}, kMaxSpoofingNetworks, false},
          settings.spoofing_networks)) {
    QCheckBox* enabled = fields_.Switch("&Enable spoofing control", params_.anti_spoofing);
    networks_->ShowLinesWith(*enabled);
    gui::Form* form = AddDependentForm(*AddForm(), enabled);
    form->Add(
        gui::Paragraph("A frame is dropped if its source and its destination both lie in one of these networks:"));
    form->Add(networks_);
}

CAdvancedSettingsDlg::CAdvancedSettingsDlg(StrategySettings& settings, QWidget* parent)
    : CPropertiesSubDlg("Advanced settings", "properties", settings, parent) {
    gui::Form* form = AddForm();
    form->Add(fields_.Switch("Rule sort", firewall_.sort_rules));
    form->Add("Rule sort period", fields_.Number(firewall_.sort_minutes, {"Rule sort period", 0}), "Min");
    form->Add("Agent's protected LAN adapter", fields_.Number(firewall_.adapter, {"Adapter", 0}));
    form->Add("Management IP port", fields_.Number(params_.agent_tcp_port, {"Management IP port"}));
    form->Add("Alerts IP port", fields_.Number(params_.agent_udp_port, {"Alerts IP port"}));
}

}  // namespace quorvane::console
