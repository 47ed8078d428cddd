#include "console/strategy/ui/destination_list.h"

#include <algorithm>

#include <fmt/format.h>

#include "console/shell/address_objects.h"
#include "platform/address.h"
#include "platform/gui/dialog.h"
#include "platform/messages/message_box.h"
#include "platform/text.h"

namespace quorvane::console {

DestinationList::DestinationList(const std::vector<AlertDestination>& destinations)
    : DestinationList(new gui::TextField(AlertDestination::kMaxName)) {
    for (const AlertDestination& destination : destinations) Append(destination);
}

DestinationList::DestinationList(gui::TextField* host)
    : EntryList(host, "destinations", {"Add", "Delete"}), host_(host) {
    host_->setObjectName("Host");
    host_->setPlaceholderText("IP address or host name");
}

void DestinationList::OnAdd() {
    if (lookup_) return;
    if (entries_.size() >= AlertReceiver::kMaxCount)
        return ShowError(fmt::format("Too many alert destinations (more than {}).", AlertReceiver::kMaxCount));

    const std::string text(Trim(host_->Value()));
    uint32_t address = kAnyAddress;
    const auto answer = [this, text](const std::optional<LookupEntry>& entry) { OnLookupReply(text, entry); };
    if (ParseHostAddress(text, address, lookup_, answer) == HostText::LookingUp) {
        host_->setEnabled(false);
    } else {
        AddDestination({address, {}});
    }
}

void DestinationList::OnLookupReply(std::string name, std::optional<LookupEntry> entry) {
    lookup_.reset();
    host_->setEnabled(true);
    if (entry) {
        AddDestination({entry->number, std::move(name)});
    } else {
        gui::Refuse(host_, LookupErrorText(CDBRequest::Kind::Host, name));
    }
}

void DestinationList::AddDestination(const AlertDestination& destination) {
    const auto same = [&](const AlertDestination& listed) {
        return listed.address == destination.address && EqualIgnoringCase(listed.name, destination.name);
    };
    if (destination.address == kAnyAddress || destination.address == kAllOnesAddress) {
        gui::Refuse(host_, LoadErrorString(Result::InvalidAddress));
    } else if (std::ranges::any_of(entries_, same)) {
        gui::Refuse(host_, "Duplicate alert destination address.");
    } else {
        Append(destination);
        host_->clear();
        host_->setFocus();
    }
}

void DestinationList::Append(const AlertDestination& destination) {
    entries_.push_back(destination);
    AppendLine("host", FormatAddressWithName(destination.address, destination.name));
}

}  // namespace quorvane::console
