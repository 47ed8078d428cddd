#pragma once

#include <memory>

#include "console/shell/db_request.h"
#include "console/shell/ui/object_editor.h"

namespace quorvane::console {

// The editor of an object that stands for one machine, which is typed as an address or as a host name.
class MachineEditor : public ObjectEditor {
    Q_OBJECT

protected:
    struct Machine {
        uint32_t address = 0;
        std::string host_name;
    };

    using ObjectEditor::ObjectEditor;

    gui::TextField* AddMachineField(gui::Form& form, const Machine& machine);

    // Nothing after a refusal, and while a name is being looked up: the answer presses OK again.
    std::optional<Machine> ReadMachine();

    bool OnCancel() override;

private:
    void OnLookupReply(const std::optional<LookupEntry>& entry);
    void EndLookup();

    Machine machine_;
    gui::TextField* field_ = nullptr;
    std::unique_ptr<CDBRequest> lookup_;
};

}  // namespace quorvane::console
