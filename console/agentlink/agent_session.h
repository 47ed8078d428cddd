#pragma once

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>

#include "common/facility.h"
#include "console/agentlink/agent_connection.h"
#include "console/agentlink/agent_counters.h"
#include "console/agentlink/command_runner.h"
#include "console/agentlink/connections_container.h"
#include "console/agentlink/login_dialogs.h"
#include "console/agentlink/strategy_requests.h"
#include "console/shell/agent.h"
#include "console/strategy/install_target.h"
#include "protocol/vpn_messages.h"

namespace quorvane::console {

// What the sessions of one console share.
struct LinkServices {
    const NameTables& names;
    NameResolver& resolver;
    const Clock& clock = SystemClock();
};

enum class StatusPane { Activity, Result, Report, Role };

// All of an agent's window but the widgets: the link, logging in, polling, commands and their replies. It is used on
// the windows' thread only.
class AgentSession : public QObject, public InstallTarget {
    Q_OBJECT

public:
    // Connects at once if the agent links automatically.
    AgentSession(CAgent agent, LinkServices services, std::unique_ptr<LoginDialogs> dialogs);
    ~AgentSession() override;

    ObjectId AgentId() const override { return agent_.GetId(); }
    std::string AgentName() const override { return agent_.GetName(); }
    bool IsConnected() const override { return online_; }
    bool IsCommander() const override { return Settings().status == AgentStatus::Controlling; }
    bool HasFirewall() const override { return Offers(Facility::Firewall); }
    // As the agent said at the last log-in.
    bool Offers(Facility facility) const { return Includes(facilities_, facility); }
    bool IsSuspended() const { return suspended_; }

    ObjectStore& Store() const { return agent_.Store(); }
    const AgentSettings& Settings() const { return agent_.Settings(); }
    const AgentCounters& Counters() const { return counters_; }
    CRealTimeConnectionsContainer& Connections() { return connections_; }

    const std::string& Status(StatusPane pane) const { return status_[static_cast<size_t>(pane)]; }
    void SetStatus(StatusPane pane, std::string text);

    // The console's half-second tick: polls when it is time, and gives up on an agent that does not answer.
    void Tick();

    // Takes over the stored settings, and logs out or in again where they call for it.
    void ReloadAgent();

    // Fails at once unless the session is logged in.
    void Run(BuiltCommand command, CommandDone done = {});
    // For a command whose end no dialog waits for: a failure comes up as a message, for as long as this session lives.
    CommandDone ShowingFailureOf(std::string command);
    void InstallFirewallStrategy(ObjectId strategy, CommandDone done);
    void InstallStrategy(ObjectId strategy, Done done) override;
    void InstallNatStrategy(ObjectId strategy, CommandDone done);
    void SetControlKey(std::string_view key, CommandDone done = {});
    // Only an agent that this console commands is told.
    void SendControllingPassword(std::string_view password);

signals:
    void StatusChanged();
    // Logged in or out, suspended or resumed, or the settings have changed.
    void StateChanged();
    void CountersChanged();
    void TrafficSampled(const quorvane::console::TrafficSample& sample);
    void FirewallCountersReceived(const quorvane::FwCountersReply& counters);
    void PublicKeysReceived(const quorvane::CryptProperties& keys);
    // Whole messages: their records' times are corrected by the time stamp of the header.
    void AlertReceived(const quorvane::Message& alert, const std::string& agent_name);
    void LogsReceived(const quorvane::Message& reply, const std::string& agent_name);

private:
    static constexpr char kIdle[] = "Idle";

    // The link (agent_session.cpp).
    void Connect(Milliseconds delay);
    void Disconnect(const CommandResult& cause = CommandResult::LinkLost());
    void SetOnline(bool online);
    void SendRequest(Request code, Bytes body = {});
    void Transmit(Message message);
    void OnKeyAnswered(bool accepted);
    void Poll();
    void Remember(const std::function<void(AgentSettings&)>& change);
    CommandDone RememberingSuccess(std::function<void(AgentSettings&)> change, CommandDone done);

    // Replies (agent_replies.cpp).
    void OnLinkEvent(const LinkEvent& event);
    void OnAgentReply(Message message);
    bool Screen(Reply reply);
    void Act(const Message& reply);
    void OnFirewallCounters(const Message& reply);
    void OnNatCounters(const Message& reply);
    void CheckLogFill();
    void OnConnectionsReply(const Message& reply);
    void OnPublicKeys(const Message& reply);
    void SetSuspended(bool suspended);

    // Logging in (agent_login.cpp). A question may outlast the connection, and the session with it.
    void OnConnected();
    void OnLoginReply(const Message& reply);
    void OfferToObserve(const Message& refusal);
    bool GivePassword();
    bool StartObserving();
    void OnCommanderReply(Reply reply);
    void ShowRole();

    CAgent agent_;
    const LinkServices services_;
    const std::unique_ptr<LoginDialogs> dialogs_;
    AgentCounters counters_;
    CRealTimeConnectionsContainer connections_;
    CommandRunner commands_;
    std::array<std::string, 4> status_;

    bool online_ = false;
    bool suspended_ = false;
    bool warn_of_default_key_ = true;
    uint16_t agent_version_ = 0;
    FacilityMask facilities_ = 0;
    std::optional<Milliseconds> last_poll_;

    // The agent drops its old key as it answers, so nothing can be sealed until the answer is here.
    std::optional<std::string> pending_key_;
    std::deque<Message> awaiting_key_;

    std::unique_ptr<AgentConnection> connection_;
};

}  // namespace quorvane::console
