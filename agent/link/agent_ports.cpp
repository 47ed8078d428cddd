#include "agent/link/agent_ports.h"

#include <fmt/format.h>

#include "platform/services/service_entry.h"
#include "platform/system_log.h"
#include "protocol/request_codes.h"

namespace quorvane::agent {

UniqueFd OpenAgentPort(MainConfiguration& configuration, AgentPort which,
                       const std::function<UniqueFd(uint16_t port)>& open) {
    const bool tcp = which == AgentPort::Tcp;
    const MainSettings settings = configuration.Get();
    const uint16_t configured = tcp ? settings.tcp_port : settings.udp_port;
    const uint16_t fallback = tcp ? kDefaultAgentTcpPort : kDefaultAgentUdpPort;
    // Port 0 would be any port the system picks, which no console could know.
    if (UniqueFd socket = configured != 0 ? open(configured) : UniqueFd()) return socket;
    if (configured == fallback) return {};
    UniqueFd socket = open(fallback);
    if (!socket) return {};
    configuration.Change([&](MainSettings& changed) { (tcp ? changed.tcp_port : changed.udp_port) = fallback; });
    WriteSystemLog(Severity::Warning, kServiceName,
                   fmt::format("The agent's {} port {} cannot be used; it uses port {}.", tcp ? "TCP" : "UDP",
                               configured, fallback));
    return socket;
}

}  // namespace quorvane::agent
