#include "console/shell/ui/frame/preferences_dialog.h"

namespace quorvane::console {

CPreferencesDlg::CPreferencesDlg(SharedSettings& settings, QWidget* parent)
    : Dialog("Preferences", "console.md#preferences", parent), settings_(settings) {
    gui::Form& shown = *AddGroup("Connections");
    AddBox(shown, "Show &ICMP connections", &ConsoleSettings::show_icmp);
    AddBox(shown, "Show &DNS connections", &ConsoleSettings::show_dns);
    AddBox(shown, "Show &nbname connections", &ConsoleSettings::show_nbname);

    AddBox(*AddGroup("Domain Requests"), "&Resolve IP address into names", &ConsoleSettings::resolve_names);

    gui::Form& kept = *AddGroup("Connections database");
    QCheckBox* udp = AddBox(kept, "Keep &UDP connections", &ConsoleSettings::keep_udp);
    for (QCheckBox* over_udp : {AddBox(kept, "Keep DN&S connections", &ConsoleSettings::keep_dns),
                                AddBox(kept, "Keep n&bname connections", &ConsoleSettings::keep_nbname)}) {
        // DNS and nbname connections are UDP ones: without UDP none is kept, and their boxes say so until UDP is back.
        over_udp->setEnabled(udp->isChecked());
        connect(udp, &QCheckBox::toggled, over_udp, [over_udp, wanted = over_udp->isChecked()](bool with_udp) mutable {
            if (!with_udp) wanted = over_udp->isChecked();
            over_udp->setEnabled(with_udp);
            over_udp->setChecked(with_udp && wanted);
        });
    }
    AddBox(kept, "Keep IC&MP connections", &ConsoleSettings::keep_icmp);
}

QCheckBox* CPreferencesDlg::AddBox(gui::Form& group, const QString& text, Setting setting) {
    QCheckBox* box = group.Add(new QCheckBox(text));
    box->setChecked(settings_.Get().*setting);
    boxes_.emplace_back(box, setting);
    return box;
}

bool CPreferencesDlg::OnOK() {
    ConsoleSettings chosen = settings_.Get();
    for (const auto& [box, setting] : boxes_) chosen.*setting = box->isChecked();
    settings_.Set(chosen);
    return true;
}

}  // namespace quorvane::console
