#pragma once

#include <optional>

#include "platform/address.h"
#include "platform/bytes.h"
#include "protocol/fw_event.h"

namespace quorvane::driver {

constexpr uint16_t kFtpDataPort = 20;
constexpr uint16_t kFtpControlPort = 21;

// Where one side of an FTP session awaits the data connection.
struct FtpAddress {
    enum class Kind { PortCommand, PassiveReply };
    Kind kind;
    Endpoint announced;
    size_t start;  // of the six numbers in the payload
    size_t end;    // of the same; the closing character stands here
};

// Understands a client's "PORT" and a server's "227", when the payload begins with one and holds all of it.
std::optional<FtpAddress> ParseFtpAddress(const FrameInfo& info, ByteView payload);

}  // namespace quorvane::driver
