#pragma once

#include "console/shell/address_objects.h"
#include "console/shell/ui/object_editor.h"
#include "platform/gui/address_field.h"

namespace quorvane::console {

// Refuses `field` unless all of the object lies in the global network.
bool CheckGlobalNetwork(const CBaseObject& object, const GlobalNetwork& global, QWidget* field);

class RangeEditor : public ObjectEditor {
    Q_OBJECT

public:
    RangeEditor(CRange& range, QWidget* parent, GlobalNetwork global = {});

private:
    bool ReadDialogData() override;

    CRange& range_;
    const GlobalNetwork global_;
    gui::AddressField* first_;
    gui::AddressField* last_;
};

class NetworkEditor : public ObjectEditor {
    Q_OBJECT

public:
    NetworkEditor(CNetWork& network, QWidget* parent, GlobalNetwork global = {});

private:
    bool ReadDialogData() override;

    CNetWork& network_;
    const GlobalNetwork global_;
    gui::AddressField* address_;
    gui::AddressField* mask_;
};

}  // namespace quorvane::console
