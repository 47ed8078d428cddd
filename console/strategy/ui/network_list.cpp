#include "console/strategy/ui/network_list.h"

#include <algorithm>

#include <QLineEdit>
#include <fmt/format.h>

#include "console/shell/address_objects.h"
#include "platform/address.h"
#include "platform/gui/dialog.h"
#include "platform/gui/text.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {

NetworkList::NetworkList(const ObjectStore& store, const Kind& kind, const std::vector<NetworkRef>& entries)
    : NetworkList(store, kind, new QComboBox) {
    for (const ObjectEntry& network : store.ListObjects(ObjectType::Network)) Offer({network.id});
    SetEntries(entries);
}

NetworkList::NetworkList(const ObjectStore& store, const Kind& kind, QComboBox* chooser)
    : EntryList(chooser, QString("%1 networks").arg(kind.adjective), kind.buttons),
      store_(store),
      kind_(kind),
      chooser_(chooser) {
    chooser_->setObjectName("Network");
    chooser_->setAccessibleName("Network");
    if (!kind.takes_typed_address) return;
    chooser_->setEditable(true);
    chooser_->setInsertPolicy(QComboBox::NoInsert);
    chooser_->setCompleter(nullptr);  // it would turn 10.0.0.1 into an earlier 10.0.0.12
    chooser_->lineEdit()->setPlaceholderText("Network or IP address");
}

void NetworkList::SetEntries(const std::vector<NetworkRef>& entries) {
    entries_.clear();
    ClearLines();
    for (const NetworkRef& entry : entries) Append(entry);
    chooser_->setCurrentIndex(-1);
}

std::string NetworkList::EntryText(const NetworkRef& entry) const {
    if (entry.address) return hostadtoa(*entry.address);
    const bool exists = store_.GetObjectType(entry.network) == ObjectType::Network;
    return exists ? store_.GetObjectName(entry.network) : "(deleted network)";
}

void NetworkList::Offer(const NetworkRef& entry) {
    if (std::ranges::count(offered_, entry) != 0) return;
    offered_.push_back(entry);
    chooser_->addItem(gui::ToQString(EntryText(entry)));
}

// An address is offered from then on, so that it can be put back after a removal.
void NetworkList::Append(const NetworkRef& entry) {
    entries_.push_back(entry);
    AppendLine(entry.address ? "host" : "network", EntryText(entry));
    if (entry.address) Offer(entry);
}

// A whole name, else an address, else the beginning of a name.
std::optional<NetworkRef> NetworkList::ChosenEntry() const {
    const QString text = chooser_->currentText().trimmed();
    if (const int named = chooser_->findText(text, Qt::MatchFixedString); named >= 0) return offered_[named];
    const uint32_t address = ParseLenientAddress(gui::ToLatin1(text)).value_or(kAnyAddress);
    if (address != kAnyAddress && address != kAllOnesAddress) return NetworkRef{.address = address};
    if (const int begun = chooser_->findText(text, Qt::MatchStartsWith); begun >= 0) return offered_[begun];
    return std::nullopt;
}

void NetworkList::OnAdd() {
    if (chooser_->currentText().trimmed().isEmpty()) return;
    const std::optional<NetworkRef> entry = ChosenEntry();
    if (!entry) {
        gui::Refuse(chooser_, LoadErrorString(Result::InvalidAddress));
    } else if (std::ranges::count(entries_, *entry) != 0) {
        ShowError(fmt::format("Duplicate {} network object.", kind_.adjective));
    } else if (entries_.size() >= kind_.limit) {
        ShowError(fmt::format("Too many {} networks (more than  {}).", kind_.adjective, kind_.limit));
    } else {
        Append(*entry);
        chooser_->setCurrentIndex(-1);
    }
}

}  // namespace quorvane::console
