#include "protocol/envelope.h"

#include <bit>

#include "common/idea.h"

namespace quorvane {
namespace {

constexpr uint32_t kEmblems[] = {0x51564D47, 0x51564143, 0x51565253};
constexpr uint32_t kChecksumMixer = 0x9E3779B9;
constexpr int kChecksumRotation = 7;
constexpr uint8_t kKeyMixer = 0x5A;

constexpr size_t kClearSize = 16;
constexpr size_t kChecksumOffset = 21;
constexpr size_t kAlertBodySize = 80;

// Reply codes that the envelope itself gives.
constexpr uint16_t kDecryptionFailed = 4;
constexpr uint16_t kIncorrectEmblem = 11;
constexpr uint16_t kIncorrectLength = 12;

void StoreChecksum(MutableByteView frame, uint32_t checksum) {
    for (size_t i = 0; i < sizeof checksum; ++i) frame[kChecksumOffset + i] = static_cast<uint8_t>(checksum >> (8 * i));
}

// Over the plain frame's whole words, its own field being cleared first.
uint32_t MessageChecksum(MutableByteView frame) {
    StoreChecksum(frame, 0);
    uint32_t sum = 0;
    for (ByteReader in(frame); in.Remaining() >= sizeof sum;) {
        sum = std::rotr((in.U32() + sum) ^ kChecksumMixer, kChecksumRotation);
    }
    return sum;
}

IdeaSchedule BuildMessageKey(const MessageHeader& header, std::string_view key_text) {
    const auto text = [&](size_t i) { return i < key_text.size() ? static_cast<uint8_t>(key_text[i]) : 0; };
    const uint32_t codes = uint32_t{header.request_id} << 16 | header.sync_code;
    IdeaKey key{};
    for (size_t group = 0; group < 4; ++group) {
        key[4 * group] = text(group);
        key[4 * group + 1] = header.time_stamp >> (8 * (3 - group));
        key[4 * group + 2] = text(4 + group);
        key[4 * group + 3] = codes >> (8 * group) ^ kKeyMixer;
    }
    return Build_Encrypt_IDEAkey(key);
}

void CipherMessageBody(MutableByteView frame, const IdeaSchedule& schedule) {
    cipher_idea(frame.subspan(kClearSize), schedule);
}

// Alerts and the news that a key is wrong must be readable under any key.
bool TravelsEnciphered(const MessageHeader& header) {
    return !header.IsAlert() && header.sync_code != kDecryptionFailed && header.emblem != 0;
}

MessageHeader HeaderOf(ByteView frame) {
    ByteReader in(frame);
    return DecodeMessageHeader(in).value_or(MessageHeader());
}

OpenedMessage Refused(OpenResult result, const MessageHeader& header, uint16_t reply_code) {
    return {result,
            {.header = {.emblem = header.emblem,
                        .time_stamp = header.time_stamp,
                        .request_id = header.request_id,
                        .sync_code = reply_code,
                        .record_id = header.record_id,
                        .data_len = header.data_len}}};
}

}  // namespace

bool MessageHeader::IsAlert() const {
    return record_id == kAlertFrameCode && sync_code == kAlertFrameCode && data_len == kAlertBodySize;
}

void EncodeMessageHeader(ByteWriter& out, const MessageHeader& header) {
    const size_t start = out.Size();
    out.U32(header.emblem).U32(header.time_stamp);
    out.U16(header.request_id).U16(header.sync_code).U16(header.record_id).U16(header.data_len).Zeros(1);
    out.U32(header.emblem_complement).U32(header.checksum).U16(header.version).U32(header.facilities);
    out.PadTo(start + MessageHeader::kSize);
}

std::optional<MessageHeader> DecodeMessageHeader(ByteReader& in) {
    ByteReader fields(in.Take(MessageHeader::kSize));
    MessageHeader header{.emblem = fields.U32(),
                         .time_stamp = fields.U32(),
                         .request_id = fields.U16(),
                         .sync_code = fields.U16(),
                         .record_id = fields.U16(),
                         .data_len = fields.U16()};
    fields.Skip(1);
    header.emblem_complement = fields.U32();
    header.checksum = fields.U32();
    header.version = fields.U16();
    header.facilities = fields.U32();
    return fields.Ok() ? std::optional(header) : std::nullopt;
}

int GetEmblemCount() {
    return std::size(kEmblems);
}

uint32_t GetEmblemBySlot(int16_t slot) {
    return slot >= 0 && slot < GetEmblemCount() ? kEmblems[slot] : 0;
}

int16_t FindEmblemSlot(uint32_t emblem) {
    const uint32_t* found = std::ranges::find(kEmblems, emblem);
    return static_cast<int16_t>(found == std::end(kEmblems) ? -1 : found - kEmblems);
}

std::optional<Bytes> SealMessageBySlot(const Message& message, KeyText key, int16_t slot, uint32_t now) {
    if (message.body.size() > kMaxLargeBodySize) return std::nullopt;
    MessageHeader header = message.header;
    header.emblem = GetEmblemBySlot(slot);
    header.emblem_complement = ~header.emblem;
    header.time_stamp = now;
    header.data_len = static_cast<uint16_t>(message.body.size());

    ByteWriter out;
    out.Reserve(MessageHeader::kSize + header.data_len);
    EncodeMessageHeader(out, header);
    Bytes frame = out.Append(message.body).Take();
    StoreChecksum(frame, MessageChecksum(frame));
    if (key && TravelsEnciphered(header)) CipherMessageBody(frame, BuildMessageKey(header, *key));
    return frame;
}

OpenedMessage UnsealMessageBySlot(ByteView frame, KeyText key, int16_t slot) {
    const MessageHeader sealed = HeaderOf(frame);
    if (sealed.emblem != GetEmblemBySlot(slot)) return Refused(OpenResult::WrongEmblem, sealed, kIncorrectEmblem);
    if (sealed.data_len > kMaxLargeBodySize || frame.size() != MessageHeader::kSize + sealed.data_len) {
        return Refused(OpenResult::WrongLength, sealed, kIncorrectLength);
    }

    Bytes plain = ToBytes(frame);
    if (key && TravelsEnciphered(sealed))
        CipherMessageBody(plain, Build_Decrypt_IDEAkey(BuildMessageKey(sealed, *key)));
    const MessageHeader header = HeaderOf(plain);
    if (header.checksum != MessageChecksum(plain)) return Refused(OpenResult::WrongChecksum, sealed, kDecryptionFailed);
    if (header.emblem_complement != ~header.emblem)
        return Refused(OpenResult::WrongComplement, sealed, kDecryptionFailed);
    plain.erase(plain.begin(), plain.begin() + MessageHeader::kSize);
    return {OpenResult::Opened, {header, std::move(plain)}};
}

}  // namespace quorvane
