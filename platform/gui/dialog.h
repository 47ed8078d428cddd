#pragma once

#include <string>

#include <QDialog>
#include <QDialogButtonBox>

#include "platform/gui/form.h"

namespace quorvane::gui {

// Shows why a field's contents cannot be taken and puts the focus there. Always false, for `return Refuse(...)`.
bool Refuse(QWidget* field, std::string message, std::string caption = {});

// A body over a row of buttons. A subclass fills the body in its constructor and checks it in OnOK.
class Dialog : public QDialog {
    Q_OBJECT

public:
    using Buttons = QDialogButtonBox::StandardButtons;
    static constexpr Buttons kOk = QDialogButtonBox::Ok;
    static constexpr Buttons kCancel = QDialogButtonBox::Cancel;
    static constexpr Buttons kClose = QDialogButtonBox::Close;
    static constexpr Buttons kOkCancel = kOk | kCancel;

    // `help` is the dialog's section of the manual, written as a link to it is ("console.md#preferences"). The Help
    // button and F1 open it; without one there is no such button.
    Dialog(const QString& title, QString help, QWidget* parent, Buttons buttons = kOkCancel);

    const QString& HelpSection() const { return help_; }

    // Runs the dialog modally; true if it ended with OK.
    bool Run() { return exec() == Accepted; }

    void accept() override;
    void reject() override;
    void setVisible(bool visible) override;

protected:
    // False keeps the dialog open.
    virtual bool OnOK() { return true; }
    // Asked for Cancel, Close, Escape and the close box alike. False keeps the dialog open.
    virtual bool OnCancel() { return true; }

    QVBoxLayout& Body() { return *body_; }
    Form* AddForm();
    Form* AddGroup(const QString& title) { return gui::AddGroup(*body_, title); }
    // An icon with an explanation beside it; returns the label of the text.
    QLabel* AddBanner(const QString& icon, const QString& text);

    // A further button, by default at the left of the button row.
    template <typename Receiver, typename Slot>
    QPushButton* AddButton(const QString& text, Receiver* receiver, Slot slot,
                           QDialogButtonBox::ButtonRole role = QDialogButtonBox::ResetRole) {
        QPushButton* button = Button(text, receiver, slot);
        buttons_->addButton(button, role);
        return button;
    }

    QPushButton* OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }
    QPushButton* CancelButton() const { return buttons_->button(QDialogButtonBox::Cancel); }

private:
    void FocusFirstField();
    void YieldTakenMnemonics();

    QString help_;
    QVBoxLayout* body_ = new QVBoxLayout;
    QDialogButtonBox* buttons_;
};

}  // namespace quorvane::gui
