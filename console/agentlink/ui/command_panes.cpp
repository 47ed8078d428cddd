#include "console/agentlink/ui/command_panes.h"

#include <QLabel>
#include <fmt/format.h>

#include "console/shell/agent_keys.h"
#include "console/strategy/filter.h"
#include "console/strategy/ui/vpn_dialogs.h"
#include "platform/gui/dialog.h"
#include "platform/gui/form.h"
#include "platform/gui/text.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr char kSyntaxError[] = "Filter installation failed due to a syntax error in the filter.";

void Fill(QWidget& pane, QWidget* content) {
    pane.setLayout(gui::Column({content}));
    pane.layout()->setContentsMargins({});
}

}  // namespace

CCommandPane::CCommandPane(const AgentSession& session, QString caption)
    : store_(session.Store()),
      agent_(session.AgentId()),
      agent_name_(session.AgentName()),
      caption_(std::move(caption)) {}

bool CCommandPane::ConfirmCaption() const {
    return AskYesNo(fmt::format("Are you sure you want to {} in agent \"{}\"?", gui::ToLatin1(caption_), agent_name_));
}

PlainCommandPane::PlainCommandPane(const AgentSession& session, QString text, Request code)
    : CCommandPane(session, std::move(text)), code_(code) {
    QLabel* label = gui::Label("No parameters");
    label->setAlignment(Qt::AlignCenter);
    Fill(*this, label);
}

CCommandPane::Sender PlainCommandPane::Execute() {
    if (!ConfirmCaption()) return {};
    return [code = code_](AgentSession& session, CommandDone done) { session.Run(Command{{code}}, std::move(done)); };
}

StrategyListPane::StrategyListPane(const AgentSession& session, ObjectType type)
    : CCommandPane(session, "Strategy:"),
      list_(new ObjectListView(ObjectListView::Columns::Name, ObjectListView::Order::AsAdded)) {
    list_->setObjectName("Strategies");
    list_->FillObjectList(store_.ListObjects(type));
    Fill(*this, list_);
}

ObjectId StrategyListPane::ConfirmedStrategy(std::string_view deed) const {
    const ObjectId strategy = list_->GetSelectedListItemId();
    const bool confirmed =
        strategy != kNoObject && AskYesNo(fmt::format("Are you sure you want to {} \"{}\" into agent \"{}\"?", deed,
                                                      store_.GetObjectName(strategy), agent_name_));
    return confirmed ? strategy : kNoObject;
}

CCommandPane::Sender CStrategyPane::Execute() {
    strategy_ = ConfirmedStrategy("install filter");
    if (strategy_ == kNoObject) return {};
    const std::optional<CFilter> filter = LoadObject<CFilter>(store_, strategy_);
    const bool lacks_vpn_id = filter && filter->FindFirstEncryptRule() && GetAgentEntity(store_, agent_).empty();
    if (lacks_vpn_id && !CAgentVPNIDDlg(store_, agent_, this).Run()) return {};
    return [strategy = strategy_](AgentSession& session, CommandDone done) {
        session.InstallFirewallStrategy(strategy, std::move(done));
    };
}

ObjectId CStrategyPane::OnResult(const CommandResult& result) {
    switch (result.kind) {
        case CommandResult::Kind::NoEncryption: ShowError(result.reason); break;
        case CommandResult::Kind::NotBuilt: ShowError(kSyntaxError); break;
        case CommandResult::Kind::BadPartners:
            ShowError(fmt::format("{}\n\n{}", kSyntaxError, result.reason), "Firewall strategy");
            return strategy_;
        default: break;
    }
    return kNoObject;
}

CCommandPane::Sender CNatStrategyPane::Execute() {
    const ObjectId strategy = ConfirmedStrategy("load NAT strategy");
    if (strategy == kNoObject) return {};
    return
        [strategy](AgentSession& session, CommandDone done) { session.InstallNatStrategy(strategy, std::move(done)); };
}

CKeyPane::CKeyPane(const AgentSession& session) : CCommandPane(session, "Set encryption key") {
    auto* form = new gui::Form(this);
    key_ = form->Add("&Key :", new gui::PasswordField(AgentSettings::kKeySize));
    verification_ = form->Add("&Verify :", new gui::PasswordField(AgentSettings::kKeySize));
    key_->SetValue(session.Settings().key);
}

CCommandPane::Sender CKeyPane::Execute() {
    const std::string key = key_->Value();
    if (key.size() < AgentSettings::kKeySize) {
        gui::Refuse(key_, "The current control data encryption key is shorter than  8 characters.");
    } else if (key != verification_->Value()) {
        gui::Refuse(verification_, "Key verification failed. Please try again.");
    } else if (ConfirmCaption()) {
        return [key](AgentSession& session, CommandDone done) { session.SetControlKey(key, std::move(done)); };
    }
    return {};
}

}  // namespace quorvane::console
