#pragma once

#include <string>

#include "platform/gui/dialog.h"

namespace quorvane::console {

inline constexpr char kWizardTitle[] = "Firewall Wizard";

// How a page ends, which tells the run what comes next.
enum class WizardStep { Leave, Parameters, Servers, Summary, Review, Install };

// What the wizard's pages have in common. Escape and the close box do nothing: only Cancel leaves, after a question.
class WizardPage : public gui::Dialog {
public:
    WizardStep RunPage() { return static_cast<WizardStep>(exec()); }

protected:
    // `forward` is the text of the default button.
    WizardPage(const QString& banner, const QString& help, const QString& forward, QWidget* parent);

    virtual void OnBack() {}
    virtual void OnNext() = 0;

    void EndPage(WizardStep step) { done(static_cast<int>(step)); }
    static bool Refuse(QWidget* field, std::string why) { return gui::Refuse(field, std::move(why), kWizardTitle); }

    QPushButton* back_;
    QPushButton* next_;
    QPushButton* cancel_;

private:
    bool OnCancel() override { return false; }
    void OnCancelButton();
};

}  // namespace quorvane::console
