#pragma once

#include <optional>
#include <string>
#include <vector>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"
#include "protocol/roles.h"

// The bodies of the requests that concern the session itself. A decoder refuses a body of any other length.
namespace quorvane {

// Request::GetLogs: the number of records wanted, 0 for all.
Bytes EncodeCountBody(uint32_t count);
std::optional<uint32_t> DecodeCountBody(ByteView body);

// Request::LogIn.
Bytes EncodeLoginBody(Role role);
std::optional<Role> DecodeLoginBody(ByteView body);

// Request::TurnToCommander and ChangeCommanderPassword: at most 15 characters.
constexpr size_t kPasswordBodySize = 16;
Bytes EncodePasswordBody(std::string_view password);
std::optional<std::string> DecodePasswordBody(ByteView body);

// Request::SetCryptionKey. A shorter key is filled up with NULs; the decoded one always has eight bytes.
constexpr size_t kKeyBodySize = 8;
Bytes EncodeKeyBody(std::string_view key);
std::optional<std::string> DecodeKeyBody(ByteView body);

// Request::StopSendAlerts, as the console sends it: all zeros.
constexpr size_t kStopAlertsBodySize = 16;

// Request::DiagnosticCommand and its reply: one text and its NUL.
Bytes EncodeDiagnosticText(std::string_view text);
std::optional<std::string> DecodeDiagnosticText(ByteView body);

// One session slot of an agent; all zeros when it is free.
struct SessionEntry {
    uint32_t address = 0;
    Role role = Role::None;
    uint32_t login_time = 0;

    bool operator==(const SessionEntry&) const = default;
};

// The reply to Request::GetManagersList and to a log-in refused for want of a slot: the slots from 1 on.
using SessionList = std::vector<SessionEntry>;
constexpr size_t kSessionListSize = 194;
Bytes EncodeSessionList(const SessionList& sessions);
std::optional<SessionList> DecodeSessionList(ByteView body);

}  // namespace quorvane
