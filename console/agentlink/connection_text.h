#pragma once

#include <string>

#include "console/agentlink/connections_container.h"
#include "console/shell/settings.h"

// How the connection views put a live connection into words.
namespace quorvane::console {

inline constexpr uint16_t kDnsPort = 53;
inline constexpr uint16_t kNbNamePort = 137;

// The administrator can hide the chatter of ping and of the name services.
bool IsShown(const ConnectionEnds& ends, const ConsoleSettings& settings);

// "http", "TCP:8081" or "ICMP".
std::string ServiceText(const ConnectionEnds& ends);

// Those of a host's shown connections, one after another, as far as a cell can show them.
std::string ServicesText(const CConnectedHost& host, const ConsoleSettings& settings);

// "25:01:01"
std::string ElapsedText(uint32_t seconds);

// "97.7 %"
std::string PercentText(double percent);

}  // namespace quorvane::console
