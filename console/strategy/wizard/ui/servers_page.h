#pragma once

#include <vector>

#include <QGridLayout>

#include "console/strategy/wizard/ui/wizard_page.h"
#include "console/strategy/wizard/wizard_answers.h"
#include "platform/gui/fields.h"

namespace quorvane::console {

// The second page: the address and the object name of each server that the Internet may reach.
class CWizardServersDlg : public WizardPage {
public:
    CWizardServersDlg(ObjectStore& store, WizardAnswers& answers, QWidget* parent);

private:
    struct ServerRow {
        PublicServer* server;
        gui::TextField* address;
        gui::TextField* name;
    };

    void AddServer(QGridLayout& grid, PublicServer& server);
    void KeepTexts();
    bool CheckServers() const;
    void OnBack() override;
    void OnNext() override;

    ObjectStore& store_;
    WizardAnswers& answers_;
    std::vector<ServerRow> rows_;  // of the allowed servers
};

}  // namespace quorvane::console
