#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

// Control messages: a header followed by type-length-value items, all numbers big-endian. They carry strategies with
// encryption rules and everything that partner agents tell each other.
namespace quorvane {

constexpr uint32_t kTlvSyncCode = 0xC3C3C3C3;
constexpr size_t kTlvHeaderSize = 10;
constexpr size_t kTlvItemHeadSize = 4;
constexpr size_t kMaxTlvMessageSize = 65535;

enum class TlvCode : uint32_t {
    ComplexStrategy = 39,
    EncipheredFrame = 0xC3C3C301,
    PublicKey = 0xC3C3C302,
    PartnerResolution = 0xC3C3C3A4,
    ConvertedStrategy = 0xC4C4C401,
};

enum class TlvType : uint8_t { U32 = 1, U16 = 2, String = 3 };

struct TlvItem {
    uint8_t id;
    TlvType type;
    ByteView value;  // as it travels

    // Of a U32 or U16 item.
    uint32_t Number() const;
};

class TlvWriter {
public:
    // Refuses, writing nothing, an unknown type, a number of the wrong size, and an item that would take the message
    // beyond its largest size. After a refusal there is no message.
    bool TlvPutElement(const TlvItem& item);

    TlvWriter& U32(uint8_t id, uint32_t value);
    TlvWriter& U16(uint8_t id, uint16_t value);
    TlvWriter& String(uint8_t id, ByteView value);

    // The whole message: the header in front of the items.
    std::optional<Bytes> TlvPutHeader(TlvCode code) const;

private:
    ByteWriter items_;
    bool ok_ = true;
};

// None also when the message would be longer than `capacity`.
std::optional<Bytes> BuildTlvMessage(TlvCode code, std::initializer_list<TlvItem> items,
                                     size_t capacity = kMaxTlvMessageSize);

// `in` must hold exactly one message. The code may be any number; the caller checks it.
std::optional<TlvCode> TlvGetHeader(ByteReader& in);

// None at the end of the message and for a malformed item. Either fails `in`.
std::optional<TlvItem> TlvGetElement(ByteReader& in);

// The next item, which must have that id and type. Otherwise `in` fails and the item is empty, so a decoder can take
// all that it expects and ask Ok() once.
TlvItem TlvExpect(ByteReader& in, uint8_t id, TlvType type);

}  // namespace quorvane
