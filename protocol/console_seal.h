#pragma once

#include <string>

#include "protocol/envelope.h"

// The console's way into the envelope: the managers' emblem, its own version and an agent's control-data key.
namespace quorvane {

std::optional<Bytes> SealMessage(Message message, std::string_view key, uint32_t now);
OpenedMessage UnsealMessage(ByteView frame, std::string_view key);

// The console's trace lines for a message.
std::string SentTrace(const MessageHeader& header);
std::string ReceivedTrace(const MessageHeader& header);

}  // namespace quorvane
