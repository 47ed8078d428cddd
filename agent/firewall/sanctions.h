#pragma once

#include "agent/firewall/temp_rules.h"
#include "protocol/property_messages.h"

namespace quorvane::agent {

// How an offence is reported, and what a host that is blocked for it loses.
struct Offence {
    AlertId alert;
    LogId event;
    uint16_t blocked_protocol;
};

constexpr Offence kTooManyPasswords{AlertId::TooManyInvalidPasswords, LogId::TooManyInvalidPasswords, kProtocolTcp};
constexpr Offence kTooManyShortSessions{AlertId::TooManyShortSessions, LogId::TooManyShortSessions, kProtocolTcp};
constexpr Offence kTooMuchTraffic{AlertId::TrafficLimitExceeded, LogId::TrafficTooHigh, kProtocolAny};

// Does to a host what a watch's action word asks for.
class Sanctions {
public:
    Sanctions(const AgentServices& services, TempRules& temp_rules) : services_(services), temp_rules_(temp_rules) {}

    void Impose(const Offence& offence, uint32_t host, uint16_t action, uint16_t suspend_minutes) const {
        if (action & kActionAlert)
            services_.alerts.QueueAlert({.source = host, .action = kActionPass, .id = offence.alert});
        if (action & kActionLog) services_.log.WriteLogEvent({.id = offence.event, .source = host});
        if (action & kActionSuspend) temp_rules_.BlockHost(host, suspend_minutes, offence.blocked_protocol);
    }

private:
    const AgentServices& services_;
    TempRules& temp_rules_;
};

}  // namespace quorvane::agent
