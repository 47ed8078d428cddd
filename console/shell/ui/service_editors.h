#pragma once

#include <memory>

#include "console/shell/db_request.h"
#include "console/shell/service.h"
#include "console/shell/ui/object_editor.h"

namespace quorvane::console {

// Edits a TCP or UDP service.
class ServiceEditor : public ObjectEditor {
    Q_OBJECT

public:
    ServiceEditor(CService& service, QWidget* parent);

private:
    struct PortFields {
        const char* title;
        gui::NumberField* from;
        gui::NumberField* to;
    };

    PortFields AddPortFields(const char* title, RulePorts ports, QWidget* extra);
    static bool ReadPorts(const PortFields& fields, RulePorts& ports);
    bool ReadDialogData() override;
    void OnResolve();
    void OnLookupReply(const std::optional<LookupEntry>& entry);

    CService& service_;
    PortFields destination_;
    PortFields source_;
    std::unique_ptr<CDBRequest> lookup_;
};

// Edits a service that is a whole IP protocol.
class ProtocolEditor : public ObjectEditor {
    Q_OBJECT

public:
    ProtocolEditor(CService& service, QWidget* parent);

private:
    bool ReadDialogData() override;
    void OnResolve();

    CService& service_;
    gui::NumberField* protocol_;
};

}  // namespace quorvane::console
