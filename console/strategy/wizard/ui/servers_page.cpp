#include "console/strategy/wizard/ui/servers_page.h"

#include "platform/address.h"
#include "platform/gui/text.h"
#include "platform/text.h"

namespace quorvane::console {
namespace {

constexpr int kMaxAddressText = 16;
enum Column { kLabelColumn, kAddressColumn, kNameColumn };

}  // namespace

CWizardServersDlg::CWizardServersDlg(ObjectStore& store, WizardAnswers& answers, QWidget* parent)
    : WizardPage("Please specify the IP address(es) of your public server(s):", "wizard.md#public-servers", "&Next >",
                 parent),
      store_(store),
      answers_(answers) {
    QStringList networks;
    for (const IpNetwork& network : answers.networks) networks.append(gui::ToQString(hostadtoa(network.address)));
    AddForm()->Add("IP address(es) of your network(s):", gui::Label(networks.join("  ")));

    auto* grid = new QGridLayout;
    Body().addLayout(grid);
    grid->addWidget(gui::Label("IP Address"), 0, kAddressColumn);
    grid->addWidget(gui::Label("Object Name "), 0, kNameColumn);
    for (PublicServer& server : answers.servers) AddServer(*grid, server);
    Body().addStretch();
}

void CWizardServersDlg::AddServer(QGridLayout& grid, PublicServer& server) {
    QLabel* label = gui::Label(server.kind->label);
    auto* address = new gui::TextField(kMaxAddressText, server.allowed ? server.address : "");
    auto* name = new gui::TextField(PublicServer::kMaxName, server.name);
    label->setBuddy(address);
    const QString service = gui::ToQString(server.kind->service);
    address->setObjectName(service + " address");
    name->setObjectName(service + " object name");
    name->setAccessibleName(name->objectName());

    const int row = grid.rowCount();
    int column = kLabelColumn;
    for (QWidget* widget : std::initializer_list<QWidget*>{label, address, name}) {
        widget->setEnabled(server.allowed);
        grid.addWidget(widget, row, column++);
    }
    if (server.allowed) rows_.push_back({&server, address, name});
}

void CWizardServersDlg::KeepTexts() {
    for (const auto& [server, address, name] : rows_) {
        server->address = Trim(address->Value());
        server->name = Trim(name->Value());
    }
}

bool CWizardServersDlg::CheckServers() const {
    for (const ServerRow& row : rows_)
        if (const auto fault = answers_.CheckAddress(*row.server)) return Refuse(row.address, *fault);
    for (const ServerRow& row : rows_)
        if (const auto fault = answers_.CheckName(store_, *row.server)) return Refuse(row.name, *fault);
    return true;
}

void CWizardServersDlg::OnBack() {
    KeepTexts();
    EndPage(WizardStep::Parameters);
}

void CWizardServersDlg::OnNext() {
    KeepTexts();
    if (CheckServers()) EndPage(WizardStep::Summary);
}

}  // namespace quorvane::console
