#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

// Every message between the agent and a console or an authentication client is one frame: a header and a body.
// The sender seals it (stamp, checksum, IDEA under a key of that message alone); the receiver opens it. The first
// 16 bytes stay clear, so a receiver knows the codes and the length before it deciphers.
namespace quorvane {

constexpr uint16_t kAgentVersion = 0x0220;  // also the authentication client's and the plug-in's
constexpr uint16_t kConsoleVersion = 0x0221;

// Values of sync_code other than the reply codes.
constexpr uint16_t kRequestMark = 0xFFFF;
constexpr uint16_t kLargeBodyMark = 0xFFEA;   // a request whose body may exceed kMaxBodySize
constexpr uint16_t kAlertFrameCode = 0xFC00;  // in record_id too

constexpr size_t kMaxBodySize = 4048;
constexpr size_t kMaxLargeBodySize = 65487;  // a whole frame's length must fit into 16 bits

struct MessageHeader {
    static constexpr size_t kSize = 48;

    uint32_t emblem = 0;                // the sender's class
    uint32_t time_stamp = 0;            // of sealing
    uint16_t request_id = 0;            // the sender's running number, which a reply repeats
    uint16_t sync_code = kRequestMark;  // in a reply, the reply code
    uint16_t record_id = 0;             // the request code
    uint16_t data_len = 0;
    uint32_t emblem_complement = 0;
    uint32_t checksum = 0;
    uint16_t version = kAgentVersion;
    uint32_t facilities = 0;  // in the agent's replies, those in service

    bool IsRequest() const { return sync_code == kRequestMark || sync_code == kLargeBodyMark; }
    bool IsAlert() const;
};

void EncodeMessageHeader(ByteWriter& out, const MessageHeader& header);
std::optional<MessageHeader> DecodeMessageHeader(ByteReader& in);

// A frame in plain form.
struct Message {
    MessageHeader header;
    Bytes body;
};

// Sender classes.
enum EmblemSlot : int16_t { kManagerSlot = 0, kClientSlot = 1, kReservedSlot = 2 };

int GetEmblemCount();
uint32_t GetEmblemBySlot(int16_t slot);   // 0 for no slot
int16_t FindEmblemSlot(uint32_t emblem);  // -1 for no emblem

// The first 8 characters count; a shorter text is filled with zeros. Without a key nothing is enciphered.
using KeyText = std::optional<std::string_view>;

// The frame to send. The header gives the codes, the version and the facilities; the rest of it is filled in here.
// None when the body is above kMaxLargeBodySize.
std::optional<Bytes> SealMessageBySlot(const Message& message, KeyText key, int16_t slot, uint32_t now);

enum class OpenResult { Opened = 0, WrongEmblem = 1, WrongChecksum = 2, WrongComplement = 3, WrongLength = 4 };

// When the result is not Opened, the message has no body and only the clear fields of the header, and its sync_code
// is the reply that the sender is owed: 11 for the emblem, 12 for the length, otherwise 4.
struct OpenedMessage {
    OpenResult result;
    Message message;

    explicit operator bool() const { return result == OpenResult::Opened; }
};

// `frame` must be exactly as long as its header says.
OpenedMessage UnsealMessageBySlot(ByteView frame, KeyText key, int16_t slot);

inline std::optional<Bytes> SealAgentFrame(const Message& message, KeyText key, uint32_t now) {
    return SealMessageBySlot(message, key, kManagerSlot, now);
}

inline OpenedMessage UnsealClientFrame(ByteView frame, std::string_view client_key_text) {
    return UnsealMessageBySlot(frame, client_key_text, kClientSlot);
}

}  // namespace quorvane
