#include "console/strategy/ui/properties_dialog.h"

#include <QRadioButton>

#include "console/strategy/ui/properties_sub_dialogs.h"
#include "platform/gui/icons.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr SettingRange kBackwardLifetime{"Backward rule's lifetime", 1, 3600};
constexpr SettingRange kAcknowledgeTimeout{"Second acknowledge time-out", 1, 600};
constexpr int kLifetimeDigits = 4;
constexpr int kTimeoutDigits = 3;

template <typename Button>
Button* Pictured(Button* button, const QString& icon) {
    button->setIcon(gui::Icon(icon));
    return button;
}

}  // namespace

PropertiesDialog::PropertiesDialog(CFilterProperties& properties, QWidget* parent)
    : ObjectEditor(properties, "Properties", "strategies.md#properties", parent),
      properties_(properties),
      monitored_(new NetworkList(properties.Store(),
                                 {"monitored", {"A&dd >", "< Re&move"}, kMaxMonitoredNetworks, true},
                                 settings_.monitored_networks)) {
    auto* sides = new QHBoxLayout;
    auto* column = new QVBoxLayout;
    Body().addLayout(sides);
    sides->addLayout(column, 1);

    auto* form = new gui::Form;
    column->addLayout(form);
    AddNameField(*form, "&Name")->setPlaceholderText("automatic");
    if (!properties.IsStored()) NameField()->setMaxLength(CFilterProperties::kMaxName);
    form->Add("&Backward rule's lifetime",
              fields_.Number(settings_.block.params.idle_seconds, kBackwardLifetime, kLifetimeDigits), "sec.");
    AddFrameSettings(*column);
    AddSynFloodSettings(*column);
    sides->addLayout(SubDialogButtons());
    AddGroup("Monitored networks")->Add(monitored_);
    Body().setStretch(Body().count() - 1, 1);
    AddButton("De&fault", this, &PropertiesDialog::OnDefault);
}

void PropertiesDialog::AddFrameSettings(QBoxLayout& column) {
    FwParams& params = settings_.block.params;
    uint16_t& action = params.default_action;
    gui::Form* form = gui::AddGroup(column, "Frames that no rule accepts");
    form->addRow(gui::Row({Pictured(fields_.Flag<QRadioButton>("&Pass", action, kActionPass), "pass"),
                           Pictured(fields_.Flag<QRadioButton>("&Ignore", action, kActionIgnore), "ignore"),
                           Pictured(fields_.Flag<QRadioButton>("Re&ject", action, kActionReject), "reject"),
                           gui::kStretch, Pictured(fields_.Flag("Al&ert", action, kActionAlert), "alert"),
                           Pictured(fields_.Flag("Lo&g", action, kActionLog), "log")}));
    column.addWidget(fields_.Switch("E&xtended frame logging", params.refuse_when_queue_full));
}

void PropertiesDialog::AddSynFloodSettings(QBoxLayout& column) {
    HalfOpenSettings& flood = settings_.syn_flood;
    gui::Form* form = AddDependentForm(*gui::AddGroup(column, "SYN flooding"),
                                       fields_.Switch("Enable TCP &SYN flooding attack control", flood.enabled));
    form->Add("Second ac&knowledge time-out", fields_.Number(flood.probe_age, kAcknowledgeTimeout, kTimeoutDigits),
              "sec.");
    form->addRow("On an attack", gui::Row({fields_.Switch("Alert", flood.alert_resets),
                                           fields_.Switch("Log", flood.log_resets), gui::kStretch}));
}

QLayout* PropertiesDialog::SubDialogButtons() {
    const ObjectStore& store = properties_.Store();
    return gui::Column({
        gui::Button("&Alerts...", this, [this] { CAlertSettingsDlg(settings_, this).Run(); }),
        gui::Button("&Logs...", this, [this] { CLogSettingsDlg(settings_, this).Run(); }),
        gui::Button("&Real time", this, [this] { CRealTimeEventsDlg(settings_, this).Run(); }),
        gui::Button("&Traffic", this, [this] { CTrafficLimitDlg(settings_, traffic_hosts_, this).Run(); }),
        gui::Button("Special ser&vices", this, [this] { CSpecialServicesDlg(settings_, this).Run(); }),
        gui::Button("Spoofing control", this, [this, &store] { CSpoofingControlDlg(settings_, store, this).Run(); }),
        gui::kStretch,
    });
}

void PropertiesDialog::OnDefault() {
    if (!AskYesNo("Are you sure you want to reset the properties to the default values?")) return;
    settings_ = {};
    traffic_hosts_.clear();
    fields_.LoadSettings();
    monitored_->SetEntries({});
}

bool PropertiesDialog::ReadDialogData() {
    if (!fields_.StoreSettings()) return false;
    settings_.monitored_networks = monitored_->Entries();
    return true;
}

}  // namespace quorvane::console
