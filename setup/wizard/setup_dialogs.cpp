#include "setup/wizard/setup_dialogs.h"

#include <cerrno>

#include <QListWidget>
#include <QNetworkInterface>

#include "common/system_keys.h"
#include "platform/gui/dialog.h"
#include "platform/messages/message_box.h"
#include "platform/net/takeover.h"

namespace quorvane::setup {
namespace {

constexpr const char* kHelp = "gateway-tools.md#choosing-the-card";

class StayOrExitDialog : public gui::Dialog {
public:
    StayOrExitDialog(const QString& title, const QStringList& paragraphs, const QString& go_on, QWidget* parent)
        : Dialog(title, kHelp, parent, kOk) {
        AddBanner("warning", paragraphs.join("\n\n"));
        OkButton()->setText(go_on);
        AddButton("E&xit Setup", this, [this] { done(kExit); });
    }

    // The button's own result, for Escape gives Rejected.
    static constexpr int kExit = Accepted + 1;
};

class CardDialog : public gui::Dialog {
public:
    explicit CardDialog(const QList<CardChoice>& cards)
        : Dialog("Select the Network Adapter for the Quorvane", kHelp, nullptr), list_(new QListWidget) {
        AddBanner("network",
                  "In order to protect your network, the Quorvane has to be installed "
                  "on the Network adapter nearest to your Internet connection point.");
        for (const CardChoice& card : cards) list_->addItem(card.description);
        Body().addWidget(list_, 1);
        Body().addWidget(
            gui::Label("The list above represents all Network adapters found on this station.\n"
                       "Select one where the Quorvane protection will be installed."));
        AddButton("< &Back", this, [] {})->setEnabled(false);  // this is the first page
        OkButton()->setText("&Next >");
        OkButton()->setEnabled(false);
        connect(list_, &QListWidget::itemSelectionChanged, this,
                [this] { OkButton()->setEnabled(!list_->selectedItems().empty()); });
    }

    int Chosen() const { return list_->currentRow(); }

private:
    bool OnCancel() override {
        StayOrExitDialog question(
            "Exit Setup",
            {"Setup is not complete. If you quit the Setup program now, the prorgam will not be installed.",
             "You may run the Setup program at a later time to complete the installation.",
             "To continue installing the program, click Resume. To quit the Setup program, click Exit Setup."},
            "&Resume", this);
        return question.exec() == StayOrExitDialog::kExit;
    }

    QListWidget* list_;
};

}  // namespace

QList<CardChoice> FilterableCards() {
    QList<CardChoice> cards;
    for (const QNetworkInterface& card : QNetworkInterface::allInterfaces()) {
        const std::string name = card.name().toStdString();
        if (card.hardwareAddress().isEmpty() || card.type() == QNetworkInterface::Loopback || name == kTapName)
            continue;
        QStringList facts{card.name(), card.hardwareAddress()};
        for (const QNetworkAddressEntry& entry : card.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) facts << entry.ip().toString();
        }
        cards.push_back({name, facts.join("   ")});
    }
    return cards;
}

std::optional<std::string> ChooseCard(const QList<CardChoice>& cards) {
    CardDialog dialog(cards);
    return dialog.Run() ? std::optional(cards[dialog.Chosen()].name) : std::nullopt;
}

bool SettleDialUpAdapters() {
    const RegistryKey linkage = LinkageKey("RasArp");
    const MultiString bound = linkage.GetMultiString("Bind").value_or(MultiString());
    if (bound.size() <= 1) return true;
    StayOrExitDialog question(
        "Configuration problem has been found",
        {"The current configuration of the Remote Access Service (RAS) is not suitable for the Quorvane.",
         "You may exit the Setup now by clicking <Exit Setup> and then recognize the RAS to have only one dial-out "
         "adapter.",
         "If dial-in service is necessary, you may allow the Setup to fix the RAS configuration for you by clicking "
         "<Continue> pushbutton."},
        "&Continue", nullptr);
    if (!question.Run()) return false;

    MultiString set_aside = linkage.Child("Disabled").GetMultiString("Bind").value_or(MultiString());
    set_aside.insert(set_aside.end(), bound.begin() + 1, bound.end());
    if (linkage.Child("Disabled").Set("Bind", set_aside) && linkage.Set("Bind", MultiString{bound.front()}))
        return true;
    ShowError("Cannot write the registry: " + ErrorText(errno));
    return false;
}

}  // namespace quorvane::setup
