#include "protocol/tlv.h"

namespace quorvane {
namespace {

bool FitsItsType(const TlvItem& item) {
    switch (item.type) {
        case TlvType::U32: return item.value.size() == sizeof(uint32_t);
        case TlvType::U16: return item.value.size() == sizeof(uint16_t);
        default: return true;
    }
}

}  // namespace

uint32_t TlvItem::Number() const {
    ByteReader in(value);
    return type == TlvType::U16 ? in.BigU16() : in.BigU32();
}

bool TlvWriter::TlvPutElement(const TlvItem& item) {
    const bool known_type = item.type >= TlvType::U32 && item.type <= TlvType::String;
    const size_t total = kTlvHeaderSize + items_.Size() + kTlvItemHeadSize + item.value.size();
    if (!known_type || !FitsItsType(item) || total > kMaxTlvMessageSize) {
        ok_ = false;
        return false;
    }
    items_.U8(item.id).U8(static_cast<uint8_t>(item.type)).BigU16(item.value.size()).Append(item.value);
    return true;
}

TlvWriter& TlvWriter::U32(uint8_t id, uint32_t value) {
    TlvPutElement({id, TlvType::U32, ByteWriter().BigU32(value).View()});
    return *this;
}

TlvWriter& TlvWriter::U16(uint8_t id, uint16_t value) {
    TlvPutElement({id, TlvType::U16, ByteWriter().BigU16(value).View()});
    return *this;
}

TlvWriter& TlvWriter::String(uint8_t id, ByteView value) {
    TlvPutElement({id, TlvType::String, value});
    return *this;
}

std::optional<Bytes> TlvWriter::TlvPutHeader(TlvCode code) const {
    if (!ok_) return std::nullopt;
    const size_t total = kTlvHeaderSize + items_.Size();
    ByteWriter out;
    out.Reserve(total);
    return out.BigU32(kTlvSyncCode).BigU32(static_cast<uint32_t>(code)).BigU16(total).Append(items_.View()).Take();
}

std::optional<Bytes> BuildTlvMessage(TlvCode code, std::initializer_list<TlvItem> items, size_t capacity) {
    TlvWriter writer;
    for (const TlvItem& item : items) writer.TlvPutElement(item);
    std::optional<Bytes> message = writer.TlvPutHeader(code);
    if (message && message->size() > capacity) return std::nullopt;
    return message;
}

std::optional<TlvCode> TlvGetHeader(ByteReader& in) {
    const size_t received = in.Remaining();
    const uint32_t sync_code = in.BigU32();
    const auto code = static_cast<TlvCode>(in.BigU32());
    if (in.BigU16() != received || sync_code != kTlvSyncCode) in.Fail();
    return in.Ok() ? std::optional(code) : std::nullopt;
}

std::optional<TlvItem> TlvGetElement(ByteReader& in) {
    const TlvItem item{.id = in.U8(), .type = static_cast<TlvType>(in.U8()), .value = in.Take(in.BigU16())};
    if (!FitsItsType(item)) in.Fail();
    return in.Ok() ? std::optional(item) : std::nullopt;
}

TlvItem TlvExpect(ByteReader& in, uint8_t id, TlvType type) {
    const std::optional<TlvItem> item = TlvGetElement(in);
    if (item && item->id == id && item->type == type) return *item;
    in.Fail();
    return {id, type, {}};
}

}  // namespace quorvane
