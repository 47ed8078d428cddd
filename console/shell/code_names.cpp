#include "console/shell/code_names.h"

#include <map>

namespace quorvane::console {

std::string_view GetProtocolName(uint16_t protocol) {
    static const std::map<uint16_t, std::string_view> kNames = {
        {1, "ICMP"}, {2, "IGMP"}, {3, "GGP"}, {6, "TCP"}, {12, "PUP"}, {17, "UDP"}, {22, "IDP"}, {77, "ND"},
    };
    return kNames.contains(protocol) ? kNames.at(protocol) : "Other";
}

std::string_view GetAlertCauseText(AlertId cause) {
    switch (cause) {
        case AlertId::RuleNotification: return "Notification indicated in rule.";
        case AlertId::ForbiddenTime: return "Access is not allowed at this time.";
        case AlertId::Spoofing: return "Spoofing attempt.";
        case AlertId::ForbiddenWeekday: return "Access is not allowed on this day of the week.";
        case AlertId::OutsideTimeFrame: return "Activity outside the host's normal time frame.";
        case AlertId::TooManyInvalidPasswords: return "Excessive number of invalid passwords.";
        case AlertId::TooManyShortSessions: return "Excessive number of short TCP sessions.";
        case AlertId::TrafficLimitExceeded: return "Data transfer limitations have been exceeded.";
        case AlertId::SynAttack: return "SYN attack";
        case AlertId::AuthenticationFailed: return "Authentication has failed.";
        case AlertId::UserAuthenticated: return "User %s has been authenticated.";
        case AlertId::UserLoggedOff: return "User %s has logged off.";
        case AlertId::VpnFatalError: return "Encryption (VPN) agent fatal error.";
        case AlertId::KeyExchangeFromStranger: return "Key exchange request from a stranger.";
        case AlertId::WrongVpnId: return "Partner uses a wrong VPN Id.";
        case AlertId::IncompatibleCryptoProvider:
            return "Incompatible Cryptography Service Provider on a partner agent.";
        default: return "";
    }
}

}  // namespace quorvane::console
