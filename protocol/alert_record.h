#pragma once

#include <optional>
#include <string>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

namespace quorvane {

enum class AlertId : uint16_t {
    None = 0,
    RuleNotification = 12,
    ForbiddenTime = 13,
    Spoofing = 14,
    ForbiddenWeekday = 15,
    OutsideTimeFrame = 16,
    TooManyInvalidPasswords = 17,
    TooManyShortSessions = 18,
    TrafficLimitExceeded = 19,
    SynAttack = 23,
    AuthenticationFailed = 24,
    UserAuthenticated = 25,
    UserLoggedOff = 26,
    VpnFatalError = 27,
    KeyExchangeFromStranger = 28,
    WrongVpnId = 29,
    IncompatibleCryptoProvider = 30,
};

// An alert as it travels to managers, UDP receivers and the alert pipe.
struct AlertRecord {
    static constexpr size_t kSize = 80;
    // The action of an alert about a user: its `filter_name` is the user's name, not the strategy's.
    static constexpr uint16_t kUserAction = 0x40;

    uint32_t source = 0;       // INTRADDR
    uint32_t destination = 0;  // TARGADDR
    uint16_t protocol = 0;
    uint16_t action = 0;
    AlertId id = AlertId::None;
    uint16_t source_port = 0;       // INTRPORT
    uint16_t destination_port = 0;  // TARGPORT
    std::string filter_name;        // FLTRNAME; up to nine characters, as is the next
    std::string property_name;      // PROPNAME
    uint32_t filter_address = 0;    // FLTRADDR
    uint32_t time = 0;              // TIMEID

    bool operator==(const AlertRecord&) const = default;
};

void EncodeAlertRecord(ByteWriter& out, const AlertRecord& alert);
std::optional<AlertRecord> DecodeAlertRecord(ByteReader& in);

}  // namespace quorvane
