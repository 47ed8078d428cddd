#pragma once

#include "console/shell/address_objects.h"
#include "console/shell/ui/machine_editor.h"
#include "console/shell/ui/traffic_control_box.h"

namespace quorvane::console {

class HostEditor : public MachineEditor {
    Q_OBJECT

public:
    HostEditor(CHost& host, QWidget* parent, GlobalNetwork global = {});

private:
    bool ReadDialogData() override;
    std::optional<Machine> ReadHostAddress();
    void keyPressEvent(QKeyEvent* event) override;

    CHost& host_;
    const GlobalNetwork global_;
    gui::TextField* address_;
    TrafficControlBox* traffic_;
};

}  // namespace quorvane::console
