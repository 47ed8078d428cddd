#include "agent/auth/tcp_sessions.h"

#include "agent/auth/method_plugin.h"
#include "common/trace.h"
#include "platform/keys.h"
#include "platform/socket.h"
#include "protocol/auth_messages.h"
#include "protocol/ip.h"
#include "protocol/user_file.h"

namespace quorvane::agent {
namespace {

constexpr size_t kReportedNameLength = 8;

std::string StatusText(AuthStatus status, const std::filesystem::path& plugin) {
    constexpr std::string_view kTexts[] = {
        "Authentication passed succesfully ",
        "User try already to come ",
        "Authentication files read error ",
        "Authentication files write error ",
        "Authentication name of the user not founded ",
        "Authentication wrong password ",
        "Authentication communication error ",
        "Authentication password depleted ",
    };
    const auto index = static_cast<size_t>(status);
    return index < std::size(kTexts) ? std::string(kTexts[index]) : plugin.string() + " not founded";
}

std::optional<AuthLogin> ReceiveLogin(int socket) {
    std::string problem;
    const std::optional<SharedKeys> keys = LoadSharedKeys(problem);
    if (!keys) PrintInfo(problem);
    if (!keys || !ReceiveAuthBytes(socket, AuthOpening::kSize)) return std::nullopt;
    return ReceiveAuthFrame<AuthLogin>(socket, keys->client_key_text);
}

}  // namespace

void TcpSessions::StartAuthentTcp(UniqueFd socket, uint32_t peer) {
    const std::lock_guard lock(mutex_);
    if (!agent_.state.Running() || !agent_.state.AgentServes(Facility::Authentication)) return;
    const auto shared = std::make_shared<UniqueFd>(std::move(socket));
    std::erase_if(sockets_, [](const auto& known) { return known.expired(); });
    sockets_.push_back(shared);
    // The client sees its connection close, as an abandoned log-in.
    const auto give_way = [held = std::weak_ptr(shared), peer] {
        PrintAuthentication(peer, "", "Log-in abandoned: a newer one needs its place");
        if (const auto waiting = held.lock()) ShutDownSocket(waiting->Get());
    };
    // A client that has sent its log-in with the client key has its challenge: its user may be typing the answer.
    const auto challenged = std::make_shared<std::atomic<bool>>(false);
    threads_.Start(
        peer, [this, shared, peer, challenged] { AuthentTcpSession(shared->Get(), peer, *challenged); }, give_way,
        [challenged] { return challenged->load(); });
}

void TcpSessions::Stop() {
    const std::lock_guard lock(mutex_);
    for (const auto& known : sockets_) {
        if (const auto socket = known.lock()) ShutDownSocket(socket->Get());
    }
    threads_.Join();
}

void TcpSessions::AuthentTcpSession(int socket, uint32_t peer, std::atomic<bool>& challenged) {
    const std::optional<AuthLogin> login = ReceiveLogin(socket);
    if (!login) return;
    challenged = true;
    AuthRequest request{
        .client = {peer}, .user = login->user, .method = login->method, .session = login->session, .socket = socket};
    const std::optional<std::filesystem::path> plugin = FindPlugin(request.method, request);
    if (!plugin) return;

    CallPlugin(*plugin, "AuthentAnswerRoutine", request);
    Trace(request, StatusText(request.status, *plugin));
    if (request.status == AuthStatus::WrongPassword) RaiseAlert(AlertId::AuthenticationFailed, request);
    if (request.status != AuthStatus::Passed) return;
    for (const AgentAuthRule& record : request.rules) OpenRule(request, record);
}

void TcpSessions::OpenRule(const AuthRequest& request, const AgentAuthRule& record) {
    // Anyone's datagram can change the record's client, so the rule is for whoever gave the password.
    const uint32_t peer = request.client.address;
    AgentRule rule = record.rule;
    rule.source = RuleAddresses::Host(peer);
    rule.list_type = RuleListType::Temporary;
    const Endpoint last_client = LastClient(record);
    const UserGrant grant{.address = peer,
                          .flags = static_cast<uint16_t>(rule.action & (kActionAlert | kActionLog)),
                          .answer_port = last_client.address == peer ? last_client.port : uint16_t{0},
                          .request_counter = request.session,
                          .user = request.user};
    const bool opened = rules_.AddAuthTempRule(rule, std::min<uint32_t>(AccessMinutes(record), UINT16_MAX), grant);

    LogRecord event = RuleEvent(opened ? LogId::TempRuleLoaded : LogId::TempRuleLoadFailed, rule);
    event.manager = peer;
    agent_.log.WriteLogEvent(event);
    if (!opened) return;
    if ((rule.action & kActionAlert) != 0) {
        Trace(request, "Rule opened, alert raised");
        RaiseAlert(AlertId::UserAuthenticated, request);
    }
    if ((rule.action & kActionLog) != 0) {
        event.id = LogId::UserRuleActivated;
        event.name = request.user.substr(0, kReportedNameLength);
        agent_.log.WriteLogEvent(event);
    }
}

void TcpSessions::RaiseAlert(AlertId id, const AuthRequest& request) const {
    agent_.alerts.QueueAlert({.source = request.client.address,
                              .destination = request.client.address,
                              .protocol = kProtocolTcp,
                              .action = AlertRecord::kUserAction,
                              .id = id,
                              .source_port = kDefaultAgentUdpPort,
                              .destination_port = kDefaultAgentUdpPort,
                              .filter_name = request.user.substr(0, kReportedNameLength)});
}

}  // namespace quorvane::agent
