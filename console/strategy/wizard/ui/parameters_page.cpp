#include "console/strategy/wizard/ui/parameters_page.h"

#include <QButtonGroup>
#include <QRadioButton>

#include "console/strategy/filter.h"
#include "console/strategy/ui/entry_list.h"
#include "platform/address.h"
#include "platform/text.h"

namespace quorvane::console {
namespace {

constexpr int kMaxAddressText = 18;

class LocalNetworkList : public EntryList {
public:
    LocalNetworkList(gui::TextField* address, WizardAnswers& answers)
        : EntryList(address, "Local networks", {"&Add -->", "<-- &Remove"}), address_(address), answers_(answers) {
        ShowNetworks();
    }

private:
    void OnAdd() override {
        if (const std::optional<std::string> fault = answers_.AddNetwork(Trim(address_->Value()))) {
            gui::Refuse(address_, *fault, kWizardTitle);
            return;
        }
        address_->clear();
        address_->setFocus();
        ShowNetworks();
    }

    void OnRemoved(size_t index) override {
        address_->SetValue(hostadtoa(answers_.networks[index].address));
        answers_.networks.erase(answers_.networks.begin() + static_cast<ptrdiff_t>(index));
        ShowNetworks();
    }

    void ShowNetworks() {
        ClearLines();
        for (const IpNetwork& network : answers_.networks) AppendLine("network", hostadtoa(network.address));
        SetAddEnabled(answers_.networks.size() < WizardAnswers::kMaxNetworks);
    }

    gui::TextField* address_;
    WizardAnswers& answers_;
};

}  // namespace

CWizardParametersDlg::CWizardParametersDlg(ObjectStore& store, WizardAnswers& answers, QWidget* parent)
    : WizardPage("In order to build a strategy the Wizard needs the following parameters to be specified :",
                 "wizard.md#networks-and-questions", "&Next >", parent),
      store_(store),
      answers_(answers),
      name_(AddForm()->Add("The Wizard has decided to name this strategy as:",
                           new gui::TextField(CFilter::kMaxName, answers.strategy_name))),
      address_(new gui::TextField(kMaxAddressText)) {
    back_->hide();
    address_->setObjectName("Network address");
    QLabel* label = gui::Label("What is the IP address(es) of your local network(s) ? ");
    label->setBuddy(address_);
    Body().addLayout(gui::Column({label, new LocalNetworkList(address_, answers)}), 1);

    QGroupBox* group = gui::Group("Access to your public servers");
    Body().addWidget(group);
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(0, 1);
    for (PublicServer& server : answers.servers) AddQuestion(*grid, server.kind->question, server.allowed);
    AddQuestion(*grid, "Do you want your network to be PINGed from the Internet?", answers.allows_ping);
    address_->setFocus();
}

void CWizardParametersDlg::AddQuestion(QGridLayout& grid, const QString& question, bool& answer) {
    const int row = grid.rowCount();
    grid.addWidget(gui::Label(question), row, 0);
    auto* choices = new QButtonGroup(this);
    for (const bool yes : {true, false}) {
        auto* button = new QRadioButton(yes ? "Yes" : "No");
        button->setAccessibleDescription(question);
        button->setChecked(answer == yes);
        choices->addButton(button);
        grid.addWidget(button, row, yes ? 1 : 2);
        if (yes) connect(button, &QRadioButton::toggled, this, [&answer](bool checked) { answer = checked; });
    }
}

void CWizardParametersDlg::OnNext() {
    answers_.strategy_name = name_->Value();
    // The name is checked here, where it can still be changed.
    CFilter strategy(store_);
    strategy.SetName(answers_.strategy_name);
    if (answers_.networks.empty()) {
        Refuse(address_, std::string(kNoNetworkText));
    } else if (const std::optional<Refusal> refusal = strategy.CheckName()) {
        Refuse(name_, refusal->text);
    } else {
        EndPage(answers_.AllowsAnyServer() ? WizardStep::Servers : WizardStep::Summary);
    }
}

}  // namespace quorvane::console
