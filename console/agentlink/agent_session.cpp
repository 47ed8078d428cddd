#include "console/agentlink/agent_session.h"

#include <utility>

#include <fmt/format.h>

#include "platform/messages/message_box.h"
#include "protocol/console_seal.h"
#include "protocol/session_bodies.h"

namespace quorvane::console {
namespace {

InstallResult ToInstallResult(const CommandResult& result) {
    if (result.Succeeded()) return InstallResult::Installed;
    return result.kind == CommandResult::Kind::NoEncryption ? InstallResult::NoEncryption : InstallResult::Failed;
}

}  // namespace

AgentSession::AgentSession(CAgent agent, LinkServices services, std::unique_ptr<LoginDialogs> dialogs)
    : agent_(std::move(agent)),
      services_(services),
      dialogs_(std::move(dialogs)),
      connections_(agent_.GetId(), services_.names, services_.resolver, services_.clock),
      commands_(services_.clock, [this](Message message) { Transmit(std::move(message)); }) {
    if (Settings().automatic_link) Connect(Milliseconds::zero());
}

AgentSession::~AgentSession() {
    connection_.reset();
    online_ = false;
    dialogs_->Dismiss();
    commands_.EndAll(CommandResult::LinkLost())();
}

void AgentSession::SetStatus(StatusPane pane, std::string text) {
    if (Status(pane) == text) return;
    status_[static_cast<size_t>(pane)] = std::move(text);
    emit StatusChanged();
}

void AgentSession::Tick() {
    using std::chrono::seconds;
    if (commands_.IsAnyOverdue(seconds(Settings().reply_timeout))) {
        SetStatus(StatusPane::Result, "Timed-out");
        return Disconnect({CommandResult::Kind::TimedOut, "Timed-out"});
    }
    const bool due = !last_poll_ || services_.clock.Uptime() - *last_poll_ >= seconds(Settings().polling_interval);
    if (online_ && due && !pending_key_) Poll();
}

void AgentSession::ReloadAgent() {
    const AgentSettings before = Settings();
    if (agent_.ReloadAgent() != Result::Ok) return;
    last_poll_.reset();
    emit StateChanged();

    const AgentSettings& now = Settings();
    const bool same_place = now.automatic_link && now.address == before.address;
    const bool login_stands = now.status == before.status && (online_ || now.key == before.key);
    if (same_place && login_stands && connection_) return;
    if (!online_) return Disconnect();

    // The reply to either request ends the session, and the next one starts from the new settings.
    const bool resigns = same_place && before.status == AgentStatus::Controlling && agent_version_ > kOldAgentVersion;
    SendRequest(resigns ? Request::ResetCommanderPassword : Request::LogOut);
}

void AgentSession::Run(BuiltCommand command, CommandDone done) {
    const auto* failure = std::get_if<CommandResult>(&command);
    if (!failure && online_) return commands_.Start(std::get<Command>(std::move(command)), std::move(done));
    if (done) done(failure ? *failure : CommandResult::LinkLost());
}

CommandDone AgentSession::ShowingFailureOf(std::string command) {
    return [session = QPointer(this), command = std::move(command), agent = AgentName()](const CommandResult& result) {
        if (result.Succeeded() || !session) return;
        const std::string text = fmt::format("\"{}\" failed in agent \"{}\".\n\n{}", command, agent, result.reason);
        // Queued, so that a session which is being closed says nothing.
        QMetaObject::invokeMethod(
            session, [text] { ShowError(text); }, Qt::QueuedConnection);
    };
}

void AgentSession::InstallFirewallStrategy(ObjectId strategy, CommandDone done) {
    Run(BuildFirewallInstallation(Store(), strategy, AgentId(), agent_version_),
        RememberingSuccess([strategy](AgentSettings& settings) { settings.firewall_strategy = strategy; },
                           std::move(done)));
}

void AgentSession::InstallStrategy(ObjectId strategy, Done done) {
    InstallFirewallStrategy(strategy,
                            [done](const CommandResult& result) { done(ToInstallResult(result), result.reason); });
}

void AgentSession::InstallNatStrategy(ObjectId strategy, CommandDone done) {
    const auto installed = [strategy, now = static_cast<uint32_t>(services_.clock.Now())](AgentSettings& settings) {
        settings.nat_strategy = strategy;
        settings.nat_counters_time = now;
    };
    Run(BuildNatInstallation(Store(), strategy), RememberingSuccess(installed, std::move(done)));
}

void AgentSession::SetControlKey(std::string_view key, CommandDone done) {
    Run(Command{{Request::SetCryptionKey, {EncodeKeyBody(key)}}}, std::move(done));
}

void AgentSession::SendControllingPassword(std::string_view password) {
    if (online_ && IsCommander() && agent_version_ > kOldAgentVersion) {
        SendRequest(Request::ChangeCommanderPassword, EncodePasswordBody(password));
    }
}

void AgentSession::Connect(Milliseconds delay) {
    SetStatus(StatusPane::Activity, "Connecting...");
    connection_ = std::make_unique<AgentConnection>(
        AgentConnection::Options{.agent = {Settings().address, kDefaultAgentTcpPort},
                                 .timeout = std::chrono::seconds(Settings().reply_timeout),
                                 .delay = delay},
        [this](const LinkEvent& event) { OnLinkEvent(event); });
}

void AgentSession::Disconnect(const CommandResult& cause) {
    const CommandRunner::Notify notify = commands_.EndAll(cause);
    connection_.reset();
    pending_key_.reset();
    awaiting_key_.clear();
    dialogs_->Dismiss();
    for (const StatusPane pane : {StatusPane::Activity, StatusPane::Report, StatusPane::Role}) SetStatus(pane, "");
    SetOnline(false);
    // The pause spares an agent that turns every log-in away, and lets it free the slot of the session just ended.
    if (Settings().automatic_link) Connect(AgentConnection::kRetryPause);
    notify();
}

void AgentSession::SetOnline(bool online) {
    online_ = online;
    last_poll_.reset();
    counters_.ForgetTraffic();
    connections_.DeleteAllConnections();
    emit StateChanged();
}

void AgentSession::SendRequest(Request code, Bytes body) {
    commands_.Start({{code, {std::move(body)}}}, {});
}

void AgentSession::Transmit(Message message) {
    if (pending_key_) return awaiting_key_.push_back(std::move(message));
    if (Request{message.header.record_id} == Request::SetCryptionKey) pending_key_ = DecodeKeyBody(message.body);
    const auto now = static_cast<uint32_t>(services_.clock.Now());
    if (auto frame = SealMessage(std::move(message), Settings().key, now)) connection_->Send(std::move(*frame));
}

void AgentSession::OnKeyAnswered(bool accepted) {
    const std::optional<std::string> key = std::exchange(pending_key_, {});
    if (!key) return;
    if (accepted) agent_.Settings().key = *key;
    for (Message& message : std::exchange(awaiting_key_, {})) Transmit(std::move(message));
    if (accepted) Remember([&](AgentSettings& settings) { settings.key = *key; });
}

void AgentSession::Poll() {
    if (Offers(Facility::Firewall)) {
        SendRequest(Request::GetFwCounters);
        SendRequest(Request::GetConnections);
        SetStatus(StatusPane::Activity, "Getting real-time connection...");
    }
    if (Offers(Facility::Nat)) {
        SendRequest(Request::GetNatCounters);
        SetStatus(StatusPane::Activity, "Getting counters...");
    }
    last_poll_ = services_.clock.Uptime();
}

// Changes a fresh copy, since others write to the stored agent too: its VPN ID, for one.
void AgentSession::Remember(const std::function<void(AgentSettings&)>& change) {
    change(agent_.Settings());
    if (std::optional<CAgent> stored = LoadObject<CAgent>(Store(), AgentId())) {
        change(stored->Settings());
        stored->SaveObjectData();
    }
}

CommandDone AgentSession::RememberingSuccess(std::function<void(AgentSettings&)> change, CommandDone done) {
    return [session = QPointer(this), change = std::move(change), done = std::move(done)](const CommandResult& result) {
        if (session && result.Succeeded()) session->Remember(change);
        done(result);
    };
}

}  // namespace quorvane::console
