#include "dbtools/browser/ui/filter_dialog.h"

#include <algorithm>

#include <QGridLayout>

#include "console/logs/record_texts.h"
#include "console/logs/ui/records/record_looks.h"
#include "console/shell/messages.h"
#include "console/shell/service.h"
#include "platform/address.h"
#include "platform/gui/icons.h"
#include "platform/gui/text.h"
#include "protocol/fw_rule.h"
#include "protocol/ip.h"

namespace quorvane::dbtools {
namespace {

using console::RecordIcon;

constexpr char kAll[] = "(All)";
constexpr int kAddressLength = 15;
constexpr int kPortDigits = 5;

// A text that is no address means any address.
uint32_t AddressIn(const gui::TextField& field) {
    return ParseLenientAddress(field.Value()).value_or(kAnyAddress);
}

}  // namespace

const FilterLooks kAlertFilterLooks{"Alert Filter",
                                    "databases.md#alert-filter",
                                    "By Action",
                                    {{"Pass", RecordIcon::Pass, kActionPass},
                                     {"Ignore", RecordIcon::Ignore, kActionIgnore},
                                     {"Reject", RecordIcon::Reject, kActionReject},
                                     {"Authindication", RecordIcon::Authentication, kActionAuthenticate},
                                     {"Encryption", RecordIcon::Encryption, kActionEncrypt}},
                                    "&Source address",
                                    "D&estination address"};

const FilterLooks kLogFilterLooks{"Log Filter",
                                  "databases.md#log-filter",
                                  "By Type",
                                  {{"Alert", RecordIcon::Alert, kAlertLogs},
                                   {"Log", RecordIcon::Log, kPlainLogs},
                                   {"Manager", RecordIcon::Manager, kManagerLogs}},
                                  "&Source address or mask",
                                  "D&estination address or mask"};

FilterDialog::FilterDialog(const FilterLooks& looks, CRecordFilter& filter, console::ObjectStore& store,
                           ReadTimeRange read_time_range, QWidget* parent)
    : Dialog(looks.title, looks.help, parent),
      filter_(filter),
      read_time_range_(std::move(read_time_range)),
      source_(new gui::TextField(kAddressLength)),
      destination_(new gui::TextField(kAddressLength)),
      port_(new gui::NumberField(kPortDigits)) {
    auto* grid = new QGridLayout;
    Body().addLayout(grid);
    QWidget* const boxes[] = {
        from_, through_, MakeAgentsBox(store), MakeKindsBox(looks), MakeAddressBox(looks), MakeServiceBox(store)};
    for (int place = 0; QWidget * box : boxes) {
        grid->addWidget(box, place / 2, place % 2);
        ++place;
    }
    grid->setRowStretch(1, 1);
    AddButton("&Default", this, &FilterDialog::OnDefault);
    ShowFilter();
}

QGroupBox* FilterDialog::MakeAgentsBox(const console::ObjectStore& store) {
    agents_->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const console::ObjectEntry& agent : store.ListObjects(console::ObjectType::Agent))
        agents_->addItem(gui::ToQString(agent.name));
    agents_->sortItems();
    agents_->insertItem(0, kAll);
    QGroupBox* box = gui::Group("By &Agent");
    box->setLayout(gui::Column({agents_}));
    return box;
}

QGroupBox* FilterDialog::MakeKindsBox(const FilterLooks& looks) {
    QGroupBox* box = gui::Group(looks.kinds_title);
    auto* column = new QVBoxLayout(box);
    for (const FilterLooks::Kind& kind : looks.kinds) {
        QCheckBox* choice = kinds_.emplace_back(kind.bit, new QCheckBox(kind.label)).second;
        choice->setIcon(gui::Icon(console::IconName(kind.icon)));
        column->addWidget(choice);
    }
    column->addStretch();
    return box;
}

QGroupBox* FilterDialog::MakeAddressBox(const FilterLooks& looks) {
    QGroupBox* box = gui::Group("By Address");
    auto* form = new gui::Form(box);
    form->Add(looks.source_label, source_);
    form->Add(looks.destination_label, destination_);
    return box;
}

QGroupBox* FilterDialog::MakeServiceBox(console::ObjectStore& store) {
    services_->addItem(kAll, kAnyPort);
    for (const console::ObjectEntry& entry : store.ListObjects(console::kServiceTypes)) {
        if (const auto service = console::LoadObject<console::CService>(store, entry.id))
            services_->addItem(gui::ToQString(entry.name), service->GetDestinationPorts().low);
    }
    for (const uint16_t protocol : {kProtocolAny, kProtocolTcp, kProtocolUdp, kProtocolIcmp})
        protocols_->addItem(gui::ToQString(console::CommonProtocolName(protocol, kAll)), protocol);

    services_->setObjectName("service");
    port_->setObjectName("port number");
    for (const auto& [choice, field] : {std::pair<QRadioButton*, QWidget*>{by_name_, services_}, {by_port_, port_}}) {
        field->setEnabled(false);
        connect(choice, &QRadioButton::toggled, field, &QWidget::setEnabled);
    }
    QGroupBox* box = gui::Group("By Service");
    auto* form = new gui::Form(box);
    form->addRow(by_name_, services_);
    form->addRow(by_port_, port_);
    form->Add("P&rotocol", protocols_);
    return box;
}

void FilterDialog::ShowFilter() {
    if (!filter_.KnowsTimeRange()) filter_.SetTimeRange(read_time_range_());
    from_->Show(filter_.from);
    through_->Show(filter_.through);

    agents_->item(0)->setSelected(filter_.agents.empty());
    for (int row = 1; row < agents_->count(); ++row) {
        QListWidgetItem& agent = *agents_->item(row);
        agent.setSelected(std::ranges::count(filter_.agents, gui::ToLatin1(agent.text())) > 0);
    }
    for (const auto& [bit, choice] : kinds_) choice->setChecked(filter_.kinds & bit);
    source_->SetValue(hostadtoa(filter_.source));
    destination_->SetValue(hostadtoa(filter_.destination));

    (filter_.service_entry ? by_name_ : by_port_)->setChecked(true);
    services_->setCurrentIndex(filter_.service_entry.value_or(0));
    port_->clear();
    if (!filter_.service_entry && filter_.port != kAnyPort) port_->SetValue(filter_.port);
    protocols_->setCurrentIndex(protocols_->findData(filter_.protocol));
}

void FilterDialog::OnDefault() {
    filter_ = {};
    changed_ = true;
    ShowFilter();
}

std::vector<std::string> FilterDialog::ChosenAgents() const {
    std::vector<std::string> names;
    if (agents_->item(0)->isSelected()) return names;
    for (int row = 1; row < agents_->count(); ++row)
        if (agents_->item(row)->isSelected()) names.push_back(gui::ToLatin1(agents_->item(row)->text()));
    return names;
}

bool FilterDialog::OnOK() {
    const std::optional<uint32_t> typed_port = port_->text().isEmpty() ? kAnyPort : port_->Value(0, kAnyPort);
    if (by_port_->isChecked() && !typed_port) return gui::Refuse(port_, console::OutOfRangeText("Port", 0, kAnyPort));

    filter_.service_entry = by_name_->isChecked() ? std::optional(services_->currentIndex()) : std::nullopt;
    filter_.port = static_cast<uint16_t>(by_name_->isChecked() ? services_->currentData().toUInt() : *typed_port);
    filter_.protocol = static_cast<uint16_t>(protocols_->currentData().toUInt());
    filter_.agents = ChosenAgents();
    filter_.source = AddressIn(*source_);
    filter_.destination = AddressIn(*destination_);
    filter_.kinds = 0;
    for (const auto& [bit, choice] : kinds_)
        if (choice->isChecked()) filter_.kinds |= bit;
    from_->ReadInto(filter_.from);
    through_->ReadInto(filter_.through);
    changed_ = true;
    return true;
}

}  // namespace quorvane::dbtools
