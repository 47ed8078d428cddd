#include <fmt/format.h>

#include "console/agentlink/agent_session.h"
#include "platform/messages/message_box.h"
#include "protocol/session_bodies.h"

namespace quorvane::console {
namespace {

// The commander always has the first slot.
std::string CommanderAddress(const Message& refusal) {
    const SessionList sessions = DecodeSessionList(refusal.body).value_or(SessionList{});
    const Role role = sessions.empty() ? Role::None : sessions.front().role;
    const bool known = role == Role::Commander || role == Role::CommanderPretender;
    return known ? hostadtoa(sessions.front().address) : "\"Unknown\"";
}

}  // namespace

void AgentSession::OnConnected() {
    SendRequest(Request::LogIn, EncodeLoginBody(IsCommander() ? Role::Commander : Role::Observer));
}

void AgentSession::OnLoginReply(const Message& reply) {
    const Reply code{reply.header.sync_code};
    if (code == Reply::OnlyOneCommander) return OfferToObserve(reply);

    SetStatus(StatusPane::Activity, kIdle);
    SetStatus(StatusPane::Result, "");
    agent_version_ = reply.header.version;
    facilities_ = reply.header.facilities;
    counters_.SetClockOffset(services_.clock.Now() - reply.header.time_stamp);

    if (!IsCommander()) {
        if (!StartObserving()) return;
    } else if (agent_version_ <= kOldAgentVersion) {
        ShowRole();
    } else if (code == Reply::NeedMore && !GivePassword()) {
        return;
    }
    SetOnline(true);
}

void AgentSession::OfferToObserve(const Message& refusal) {
    const QPointer session(this);
    Remember([](AgentSettings& settings) { settings.automatic_link = false; });
    Disconnect();
    const bool observe =
        AskYesNo(fmt::format("The agent is \"{}\" currently being controlled by Manager {}.\n"
                             "Do you want to connect as an \"Observing\" Manager?",
                             AgentName(), CommanderAddress(refusal)));
    if (!session || !observe) return;
    Remember([](AgentSettings& settings) {
        settings.automatic_link = true;
        settings.status = AgentStatus::Observing;
    });
    Disconnect();
}

bool AgentSession::GivePassword() {
    if (dialogs_->IsAskingForPassword()) {
        SendRequest(Request::LogOut);
        return false;
    }
    const QPointer connection(connection_.get());
    const std::optional<std::string> password = dialogs_->GetOrAskPassword();
    if (!connection || !password) return false;
    SendRequest(Request::TurnToCommander, EncodePasswordBody(*password));
    return true;
}

bool AgentSession::StartObserving() {
    if (warn_of_default_key_ && agent_.UsesDefaultKey()) {
        const QPointer connection(connection_.get());
        const bool warn_again = dialogs_->WarnOfDefaultKey(AgentName());
        if (!connection) return false;
        warn_of_default_key_ = warn_again;
    }
    ShowRole();
    return true;
}

void AgentSession::OnCommanderReply(Reply reply) {
    if (reply == Reply::WrongCommanderPassword) {
        SendRequest(Request::LogOut);
        dialogs_->ForgetPassword();
        Remember([](AgentSettings& settings) { settings.status = AgentStatus::Observing; });
        return ShowError("Invalid controling password. Connect as observer.");
    }

    ShowRole();
    if (!agent_.UsesDefaultKey()) return;
    const QPointer connection(connection_.get());
    const std::optional<std::string> key = dialogs_->AskForNewKey(AgentName());
    if (connection && key) SetControlKey(*key);
}

void AgentSession::ShowRole() {
    SetStatus(StatusPane::Role, IsCommander() ? "Controlling" : "Observing");
}

}  // namespace quorvane::console
