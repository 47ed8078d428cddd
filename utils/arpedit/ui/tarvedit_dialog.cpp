#include "utils/arpedit/ui/tarvedit_dialog.h"

#include <algorithm>
#include <cerrno>

#include <fmt/format.h>

#include "platform/address.h"
#include "platform/gui/text.h"
#include "platform/messages/message_box.h"
#include "platform/text.h"

namespace quorvane::arpedit {
namespace {

constexpr int kLongestAddressText = 31;
constexpr const char* kAdapterAddress = "The Quorvane adapter's IP address";
constexpr const char* kGatewayAddress = "The Quorvane adapter default gateway's IP address";
constexpr const char* kRouterAddress = "The Router's IP address";

gui::TextField* AddressText(std::string_view text = {}) {
    auto* field = new gui::TextField(kLongestAddressText, text);
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance("255.255.255.255...."));
    return field;
}

// Cancel leads back to the field.
bool Confirm(std::string question, QWidget* field) {
    if (ShowMessage({std::move(question), MessageIcon::Warning, MessageButtons::OkCancel}) == Answer::Ok) return true;
    if (field != nullptr) field->setFocus();
    return false;
}

bool Accepts(uint32_t address, std::string_view what, QWidget* field) {
    return address != 0 || Confirm(fmt::format("{} is either invalid or 0.0.0.0\n"
                                               "Please press OK to accept it as 0.0.0.0 or Cancel to change it.",
                                               what),
                                   field);
}

}  // namespace

CTarveditDlg::CTarveditDlg(std::filesystem::path file, ArpSettings settings)
    : Dialog("Quorvane ARP Processor Configurator", "gateway-tools.md#arp-processor-configurator", nullptr),
      file_(std::move(file)),
      settings_(std::move(settings)) {
    default_gateway_ =
        AddGroup("Quorvane adapter (the closest to the router) definition")
            ->Add("Quorvane adapter's default gateway IP address:", AddressText(hostadtoa(settings_.default_gateway)));
    router_ = AddGroup("Router adapter (the closest to Quorvane) definition")
                  ->Add("Router's IP address:", AddressText(hostadtoa(settings_.router)));
    AddRangeGroup();
    OkButton()->setText("Ok");
    AddButton("&About tarvedit...", this,
              [] { ShowInformation("Quorvane ARP Processor Configurator", "About tarvedit"); });
    ShowRanges();
    WarnOfInvalidAddresses();
}

void CTarveditDlg::AddRangeGroup() {
    QGroupBox* group = gui::Group("IP addresses (ranges)  for the ARP processor");
    Body().addWidget(group, 1);
    auto* columns = new QHBoxLayout(group);

    auto* entry = new gui::Form;
    columns->addLayout(entry);
    entry->setRowWrapPolicy(QFormLayout::WrapAllRows);
    start_ = entry->Add("Start IP address", AddressText());
    end_ = entry->Add("End IP address", AddressText());
    included_ = entry->Add(new QRadioButton("Included"));
    entry->Add(new QRadioButton("Excluded"));
    included_->setChecked(true);

    QPushButton* add = gui::Button("Add -->", this, &CTarveditDlg::OnAdd);
    QPushButton* remove = gui::Button("<-- Remove", this, &CTarveditDlg::OnRemove);
    remove_all_ = gui::Button("Remove All", this, &CTarveditDlg::OnRemoveAll);
    columns->addLayout(gui::Column({gui::kStretch, add, remove, remove_all_, gui::kStretch}));

    list_ = new QListWidget;
    list_->setMinimumWidth(fontMetrics().horizontalAdvance("255.255.255.255 - 255.255.255.255   Excluded ......"));
    QLabel* heading = gui::Label("List of IP addresses (ranges)");
    heading->setBuddy(list_);
    columns->addLayout(gui::Column({heading, list_}), 1);

    add->setEnabled(false);
    remove->setEnabled(false);
    connect(start_, &QLineEdit::textChanged, add, [add](const QString& text) { add->setEnabled(!text.isEmpty()); });
    connect(list_, &QListWidget::itemSelectionChanged, remove,
            [this, remove] { remove->setEnabled(!list_->selectedItems().empty()); });
}

void CTarveditDlg::WarnOfInvalidAddresses() const {
    for (const auto& [address, what] :
         {std::pair(settings_.adapter, kAdapterAddress), std::pair(settings_.default_gateway, kGatewayAddress),
          std::pair(settings_.router, kRouterAddress)}) {
        if (address != 0) continue;
        ShowWarning(fmt::format(
            "{} in the configuration file is either invalid or 0.0.0.0.\n Assuming it to be 0.0.0.0.", what));
    }
}

std::optional<AddressRange> CTarveditDlg::TypedRange() {
    AddressRange range{.start = StringToIPAddress(start_->Value()), .excluded = !included_->isChecked()};
    if (!Accepts(range.start, "The Start IP address of the range", start_)) return std::nullopt;
    if (end_->text().isEmpty()) end_->setText(start_->text());
    range.end = StringToIPAddress(end_->Value());
    if (!Accepts(range.end, "The End IP address of the range", end_)) return std::nullopt;
    if (range.end >= range.start) return range;

    if (!Confirm("The specified End IP address is less than the Start IP address\n"
                 "Please press OK to swap the addresses or Cancel to change them.",
                 start_)) {
        return std::nullopt;
    }
    std::swap(range.start, range.end);
    start_->SetValue(hostadtoa(range.start));
    end_->SetValue(hostadtoa(range.end));
    return range;
}

void CTarveditDlg::OnAdd() {
    const std::optional<AddressRange> range = TypedRange();
    if (!range || std::ranges::count(settings_.ranges, *range) > 0) return;
    if (settings_.ranges.size() == kMostRanges) {
        return ShowError(fmt::format("The list cannot hold more than {} ranges.", kMostRanges));
    }
    ArpSettings changed = settings_;
    changed.ranges.push_back(*range);
    if (!Store(changed)) return;
    included_->setChecked(true);
    list_->scrollToBottom();
}

void CTarveditDlg::OnRemove() {
    const int row = list_->row(list_->selectedItems().front());
    const AddressRange removed = settings_.ranges.at(row);
    ArpSettings changed = settings_;
    changed.ranges.erase(changed.ranges.begin() + row);
    if (!Store(changed)) return;
    start_->SetValue(hostadtoa(removed.start));
    end_->SetValue(hostadtoa(removed.end));
    list_->setCurrentRow(row);
    start_->setFocus();  // from the disabled button it would pass to "Remove All", where one more key empties the list
}

void CTarveditDlg::OnRemoveAll() {
    ArpSettings changed = settings_;
    changed.ranges.clear();
    Store(changed);
}

bool CTarveditDlg::OnOK() {
    ArpSettings changed = settings_;
    changed.default_gateway = StringToIPAddress(default_gateway_->Value());
    changed.router = StringToIPAddress(router_->Value());
    return Accepts(changed.adapter, kAdapterAddress, nullptr) &&
           Accepts(changed.default_gateway, kGatewayAddress, default_gateway_) &&
           Accepts(changed.router, kRouterAddress, router_) && Store(changed);
}

bool CTarveditDlg::Store(const ArpSettings& changed) {
    if (!WriteARPProcessorINIFile(file_, changed)) {
        ShowError(fmt::format("Cannot write {}: {}.", file_.string(), ErrorText(errno)));
        return false;
    }
    settings_ = changed;
    ShowRanges();
    return true;
}

void CTarveditDlg::ShowRanges() {
    list_->clearSelection();
    list_->clear();
    for (const auto& [start, end, excluded] : settings_.ranges) {
        list_->addItem(gui::ToQString(
            fmt::format("{} - {}   {}", hostadtoa(start), hostadtoa(end), excluded ? "Excluded" : "Included")));
    }
    remove_all_->setEnabled(!settings_.ranges.empty());
}

}  // namespace quorvane::arpedit
