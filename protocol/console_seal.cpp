#include "protocol/console_seal.h"

#include <fmt/format.h>

namespace quorvane {
namespace {

std::string Describe(const MessageHeader& header) {
    return fmt::format("RecordID-{},RequestID-{},DataLen-{}", header.record_id, header.request_id, header.data_len);
}

}  // namespace

std::optional<Bytes> SealMessage(Message message, std::string_view key, uint32_t now) {
    message.header.version = kConsoleVersion;
    return SealMessageBySlot(message, key, kManagerSlot, now);
}

OpenedMessage UnsealMessage(ByteView frame, std::string_view key) {
    return UnsealMessageBySlot(frame, key, kManagerSlot);
}

std::string SentTrace(const MessageHeader& header) {
    return "Sent:" + Describe(header);
}

std::string ReceivedTrace(const MessageHeader& header) {
    return fmt::format("Recv:{},SyncCode-{}", Describe(header), header.sync_code);
}

}  // namespace quorvane
