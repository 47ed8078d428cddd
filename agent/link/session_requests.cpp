#include "agent/link/session_requests.h"

#include <algorithm>
#include <functional>

#include <fmt/printf.h>

#include "common/install_directory.h"
#include "protocol/envelope.h"

namespace quorvane::agent {
namespace {

void LogManagerEvent(const AgentServices& agent, const RequestContext& request, LogId id) {
    agent.log.WriteLogEvent({.id = id, .source = static_cast<uint32_t>(request.role), .manager = request.peer});
}

void SetCommanderPassword(const AgentServices& agent, const std::string& password) {
    agent.configuration.Change([&](MainSettings& settings) { settings.commander_password = password; });
}

Answer LogInAgain(RequestContext& request) {
    const auto login = CheckLoginRequest(request.version, request.body);
    const Refusal* refusal = std::get_if<Refusal>(&login);
    return refusal != nullptr ? refusal->code : Reply::SessionIsActive;
}

Answer LogOut(RequestContext& request) {
    request.ends_session = true;
    return Reply::Ok;
}

// While no password is set, the first one offered becomes it.
Answer TurnToCommander(const AgentServices& agent, RequestContext& request) {
    const auto password = DecodePasswordBody(request.body);
    if (!password) return Reply::IncorrectData;
    const std::string expected = agent.configuration.Get().commander_password;
    if (expected.empty() ? password->empty() : *password != expected) return Reply::WrongCommanderPassword;
    SetCommanderPassword(agent, *password);
    request.role = Role::Commander;
    LogManagerEvent(agent, request, LogId::BecameCommander);
    return Reply::Ok;
}

Answer ResetCommanderPassword(const AgentServices& agent, RequestContext& request) {
    if (!request.body.empty()) return Reply::IncorrectData;
    SetCommanderPassword(agent, "");
    LogManagerEvent(agent, request, LogId::CommanderPasswordReset);
    request.ends_session = true;
    return Reply::Ok;
}

Answer ChangeCommanderPassword(const AgentServices& agent, RequestContext& request) {
    const auto password = DecodePasswordBody(request.body);
    if (!password) return Reply::IncorrectData;
    SetCommanderPassword(agent, *password);
    LogManagerEvent(agent, request, LogId::CommanderPasswordChanged);
    return Reply::Ok;
}

// Answered for the consoles that send it; alerts go on all the same.
Answer StopSendAlerts(RequestContext& request) {
    const bool as_consoles_send_it = std::ranges::equal(request.body, Bytes(kStopAlertsBodySize));
    return request.body.empty() || as_consoles_send_it ? Reply::Ok : Reply::IncorrectData;
}

// A key that is not saved is not taken: the next start would lock the console out.
Answer SetCryptionKey(const AgentServices& agent, RequestContext& request) {
    const auto key = DecodeKeyBody(request.body);
    if (!key) return Reply::IncorrectData;
    if (request.IsRepeat()) return Reply::Ok;
    if (!agent.configuration.ChangeAndSave([&](MainSettings& settings) { settings.key = *key; }))
        return Reply::SaveError;
    request.MarkApplied();
    agent.log.WriteLogEvent({.id = LogId::NewCryptionKey, .manager = request.peer});
    return Reply::Ok;
}

Answer GetManagersList(const SessionTable& sessions, RequestContext& request) {
    if (!request.body.empty()) return Reply::IncorrectData;
    return {Reply::Ok, sessions.BuildSessionList(kLastManagerSlot)};
}

}  // namespace

std::variant<Role, Refusal> CheckLoginRequest(uint16_t version, ByteView body) {
    if (version < kAgentVersion) {
        return Refusal{Reply::WrongVersion, fmt::sprintf("Incompatible Manager/Agent Versions: %s/%s",
                                                         VersionText(version), VersionText(kAgentVersion))};
    }
    if (const auto role = DecodeLoginBody(body)) return *role;
    return Refusal{Reply::IncorrectData, "Incorrect length of LOGIN request"};
}

std::vector<RequestRoute> SessionRoutes(const AgentServices& agent, const SessionTable& sessions) {
    const auto with_agent = [&](auto handler) { return std::bind_front(handler, agent); };
    return {
        {Request::LogIn, Role::None, Facility::Agent, LogInAgain},
        {Request::LogOut, Role::None, Facility::Agent, LogOut},
        {Request::TurnToCommander, Role::CommanderPretender, Facility::Agent, with_agent(TurnToCommander)},
        {Request::ResetCommanderPassword, Role::Commander, Facility::Agent, with_agent(ResetCommanderPassword)},
        {Request::ChangeCommanderPassword, Role::Commander, Facility::Agent, with_agent(ChangeCommanderPassword)},
        {Request::StopSendAlerts, Role::Commander, Facility::Agent, StopSendAlerts},
        {Request::SetCryptionKey, Role::Commander, Facility::Agent, with_agent(SetCryptionKey)},
        {Request::GetManagersList, Role::AlertReceiver, Facility::Agent,
         std::bind_front(GetManagersList, std::cref(sessions))},
    };
}

}  // namespace quorvane::agent
