#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "console/agentlink/agent_session.h"
#include "console/shell/pipe_trace.h"
#include "console/strategy/vpn_partners.h"
#include "platform/messages/message_box.h"
#include "protocol/complex_filter.h"
#include "protocol/console_seal.h"
#include "protocol/record_codec.h"
#include "protocol/session_bodies.h"

namespace quorvane::console {
namespace {

// A reply that means the same whatever was asked, and what the result pane then says.
struct GeneralRefusal {
    Reply reply;
    const char* text;  // null leaves the pane as it is
};

constexpr char kIncompatible[] = "Uncompatible agent";
constexpr GeneralRefusal kGeneralRefusals[] = {
    {Reply::PrivilegeTooLow, "Privilegy violation"},
    {Reply::WrongVersion, kIncompatible},
    {Reply::IncorrectData, kIncompatible},
    {Reply::UnknownCommand, kIncompatible},
    {Reply::DecryptionFailed, "Invalid key."},
    {Reply::DriverAbsent, nullptr},
    {Reply::IncorrectEmblem, nullptr},
    {Reply::LackOfResources, "No more slots"},
};

bool EndsSession(Request request) {
    return request == Request::LogOut || request == Request::ResetCommanderPassword;
}

void ShowUnsupportedAlgorithms(const Message& reply) {
    constexpr std::pair<uint16_t, const char*> kNames[] = {{kAlgorithmRc2, "RSA/RC2"}, {kAlgorithmRc4, "RSA/RC4"}};
    const uint32_t refused = DecodeRefusedRules(reply.body).value_or(RefusedRules{}).algorithms;
    std::vector<std::string_view> names;
    for (const auto& [algorithm, name] : kNames) {
        if (refused & 1U << (algorithm - 1)) names.push_back(name);
    }
    if (names.empty()) return;
    ShowInformation(
        fmt::format("The encryption algorithm(s) {} specified in a strategy is not supported on the target agent. The "
                    "strategy has not been loaded.",
                    fmt::join(names, ",")));
}

}  // namespace

void AgentSession::OnLinkEvent(const LinkEvent& event) {
    switch (event.kind) {
        case LinkEvent::Kind::Connected: return OnConnected();
        case LinkEvent::Kind::Frame:
            if (OpenedMessage opened = UnsealMessage(event.frame, Settings().key))
                OnAgentReply(std::move(opened.message));
            return;
        case LinkEvent::Kind::SendFailed:
        case LinkEvent::Kind::ReceiveFailed:
            WritePipeTrace(fmt::format("Socket error: code={}", static_cast<int>(event.kind)));
            return Disconnect();
        case LinkEvent::Kind::Unreachable: return connection_.reset();
    }
}

void AgentSession::OnAgentReply(Message message) {
    MessageHeader& header = message.header;
    const Request request{header.record_id};
    if (EndsSession(request)) header.sync_code = static_cast<uint16_t>(Reply::Ok);
    WritePipeTrace(ReceivedTrace(header));
    if (request == Request::Alert) return emit AlertReceived(message, AgentName());

    const bool passed = Screen(Reply{header.sync_code});
    const std::optional<CommandRunner::Notify> notify = commands_.OnReply(header);
    if (!notify) return;
    if (request == Request::SetCryptionKey) {
        OnKeyAnswered(Reply{header.sync_code} == Reply::Ok);
    } else if (passed) {
        Act(message);
    }
    (*notify)();
}

bool AgentSession::Screen(Reply reply) {
    if (reply == Reply::Ok) SetStatus(StatusPane::Result, "");
    const auto* refusal = std::ranges::find(kGeneralRefusals, reply, &GeneralRefusal::reply);
    if (refusal == std::end(kGeneralRefusals)) return true;
    if (refusal->text) SetStatus(StatusPane::Result, refusal->text);
    return false;
}

void AgentSession::Act(const Message& reply) {
    const Reply code{reply.header.sync_code};
    switch (const Request request{reply.header.record_id}) {
        case Request::LogIn: return OnLoginReply(reply);
        case Request::TurnToCommander: return OnCommanderReply(code);
        case Request::LogOut:
        case Request::ResetCommanderPassword: return Disconnect();
        case Request::ClearStatistics: return counters_.ForgetTraffic();
        case Request::GetFwCounters: return OnFirewallCounters(reply);
        case Request::GetNatCounters: return OnNatCounters(reply);
        case Request::GetConnections: return OnConnectionsReply(reply);
        case Request::GetPublicKeys: return OnPublicKeys(reply);
        case Request::GetLogs: SetStatus(StatusPane::Activity, kIdle); return emit LogsReceived(reply, AgentName());
        case Request::DisableFirewall:
        case Request::EnableFirewall:
            if (code == Reply::Ok) SetSuspended(request == Request::DisableFirewall);
            return;
        case Request::LoadFwProperties:
            if (code == Reply::UnsupportedAlgorithms) ShowUnsupportedAlgorithms(reply);
            return;
        default: return;
    }
}

void AgentSession::OnFirewallCounters(const Message& reply) {
    SetStatus(StatusPane::Activity, kIdle);
    const std::optional<FwCountersReply> counters = Decoded(DecodeFwCountersReply, reply.body);
    if (!counters) return;
    // The suspension may be older than this session, or another console may have ended it.
    SetSuspended(counters->mode == FilterMode::Suspended);
    if (const auto sample = counters_.ShowFirewallCounters(*counters)) emit TrafficSampled(*sample);
    emit CountersChanged();
    CheckLogFill();
    emit FirewallCountersReceived(*counters);
}

void AgentSession::OnNatCounters(const Message& reply) {
    SetStatus(StatusPane::Activity, kIdle);
    const std::optional<NatCountersReply> counters = Decoded(DecodeNatCountersReply, reply.body);
    if (!counters) return;
    counters_.ShowNatCounters(*counters);
    emit CountersChanged();
    CheckLogFill();
}

void AgentSession::CheckLogFill() {
    if (!IsCommander() || pending_key_ || !counters_.IsLogFilledBeyond(agent_.GetLogFillRatio())) return;
    SetStatus(StatusPane::Activity, "Getting logs...");
    SendRequest(Request::GetLogs, EncodeCountBody(Settings().log_entries_before_reading));
}

void AgentSession::OnConnectionsReply(const Message& reply) {
    SetStatus(StatusPane::Activity, kIdle);
    const std::optional<ConnectionsPart> part = DecodeConnectionsPart(reply.body);
    if (!part) return;
    if (Reply{reply.header.sync_code} == Reply::LastConnections) {
        connections_.OnLastConnectionsReply(*part, Settings().max_bandwidth);
    } else {
        connections_.OnConnectionsReply(*part);
    }
}

void AgentSession::OnPublicKeys(const Message& reply) {
    const Reply code{reply.header.sync_code};
    if (code == Reply::PublicKeysError) {
        return ShowError("The agent's strategy does not contain any encryption rule. The public keys table is empty.",
                         "VPN partner(s)");
    }
    std::optional<CryptProperties> keys = DecodeCryptProperties(reply.body);
    if (code != Reply::PublicKeyDigests || !keys) return;
    keys->partners.resize(std::min(keys->partners.size(), CVPNPartners::kMaxPartners));
    emit PublicKeysReceived(*keys);
}

void AgentSession::SetSuspended(bool suspended) {
    if (std::exchange(suspended_, suspended) != suspended) emit StateChanged();
}

}  // namespace quorvane::console
