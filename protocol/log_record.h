#pragma once

#include <optional>
#include <string>
#include <vector>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

namespace quorvane {

enum class LogId : uint16_t {
    None = 0,
    AgentStarted = 1,
    AgentStopped = 2,
    ConfigReadError = 3,
    ConfigSaveError = 4,
    ManagerLogIn = 5,
    AlertSent = 6,
    FwStrategyLoaded = 7,
    FwStrategyLoadFailed = 8,
    TempRuleLoaded = 9,
    TempRuleLoadFailed = 10,
    PropertyViolation = 13,
    FilterViolation = 14,
    FrameByAction = 15,
    FwCountersCleared = 16,
    SessionStarted = 17,
    SessionClosed = 18,
    SessionReplaced = 19,
    DisablingRuleCreated = 20,
    DisablingRuleRemoved = 21,
    TooManyInvalidPasswords = 22,
    TooManyShortSessions = 23,
    TrafficTooHigh = 24,
    InvalidPassword = 25,
    ShortSession = 26,
    LogCleared = 27,
    ManagerLogOut = 28,
    FwStrategyActivated = 29,
    FwStrategyActivationFailed = 30,
    FwResumed = 31,
    FwSuspended = 32,
    NewCryptionKey = 33,
    TempRuleExpired = 35,
    SessionMonitorFailed = 36,
    BecameCommander = 37,
    CommanderPasswordReset = 38,
    CommanderPasswordChanged = 39,
    NatStrategyActivated = 51,
    NatStrategyActivationFailed = 52,
    NatCountersCleared = 55,
    NatStrategyLoaded = 56,
    NatStrategyLoadFailed = 57,
    NatMapping = 59,
    SynActivated = 71,
    SynActivationFailed = 72,
    SynAttack = 75,
    UserRuleActivated = 100,
    UserRuleDisabled = 101,
    UserInvited = 102,
    UserLoggedOff = 103,
};

// One event of an agent's log, in its file and on the wire.
struct LogRecord {
    static constexpr size_t kSize = 128;

    uint32_t sequence = 0;
    uint32_t time = 0;  // TIMEID
    LogId id = LogId::None;
    uint32_t source = 0;                  // SCRADDR; the role, in an event about a manager's session
    uint32_t source_range = 0;            // SCRIPRN
    uint16_t source_port = 0;             // SCRPORT
    uint16_t source_port_range = 0;       // SCRPRTRN
    uint32_t destination = 0;             // DESTADDR
    uint32_t destination_range = 0;       // DESTIPRN
    uint16_t destination_port = 0;        // DESTPORT
    uint16_t destination_port_range = 0;  // DESTPRTRN
    uint16_t protocol = 0;
    uint16_t action = 0;
    uint16_t misc = 0;
    uint32_t manager = 0;  // MANIPADDR
    std::string name;      // NAMES: of a strategy or a user, up to nine characters
    uint32_t index = 0;    // INDEX1: its place in the log file

    bool operator==(const LogRecord&) const = default;
};

void EncodeLogRecord(ByteWriter& out, const LogRecord& record);
std::optional<LogRecord> DecodeLogRecord(ByteReader& in);

// The body of one reply to Request::GetLogs, whose own body is the u32 number of records wanted (0: all).
struct LogPart {
    static constexpr size_t kMaxRecords = 31;

    uint32_t capacity = 0;
    uint32_t held = 0;    // when the part began
    uint32_t number = 0;  // from 1
    std::vector<LogRecord> records;
};

void EncodeLogPart(ByteWriter& out, const LogPart& part);
std::optional<LogPart> DecodeLogPart(ByteReader& in);
// Of a part that was cut short, the records that lie wholly within it.
LogPart SalvageLogPart(ByteReader& in);

}  // namespace quorvane
