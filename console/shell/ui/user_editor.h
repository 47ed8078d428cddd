#pragma once

#include "console/shell/ui/object_editor.h"
#include "console/shell/user.h"

namespace quorvane::console {

// Edits a user. The phrase is not stored, so every save asks for it and starts a fresh chain of passwords.
class UserEditor : public ObjectEditor {
    Q_OBJECT

public:
    UserEditor(CUser& user, QWidget* parent);

private:
    bool ReadDialogData() override;

    CUser& user_;
    gui::TextField* challenge_;
    gui::PasswordField* phrase_;
    gui::PasswordField* verification_;
    gui::NumberField* count_;
};

}  // namespace quorvane::console
