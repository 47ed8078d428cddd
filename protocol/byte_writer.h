#pragma once

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/bytes.h"

namespace quorvane {

// Builds a record field by field. Numbers are little-endian unless the name says otherwise.
class ByteWriter {
public:
    ByteWriter& U8(uint8_t value) { return Little(value); }
    ByteWriter& U16(uint16_t value) { return Little(value); }
    ByteWriter& U32(uint32_t value) { return Little(value); }
    ByteWriter& I16(int16_t value) { return U16(static_cast<uint16_t>(value)); }
    ByteWriter& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
    ByteWriter& BigU16(uint16_t value) { return U16(__builtin_bswap16(value)); }
    ByteWriter& BigU32(uint32_t value) { return U32(__builtin_bswap32(value)); }

    ByteWriter& Append(ByteView bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    ByteWriter& Zeros(size_t count) {
        bytes_.resize(bytes_.size() + count);
        return *this;
    }

    // Zeros up to `offset`, counted from the start of all that is written.
    ByteWriter& PadTo(size_t offset) { return Zeros(offset - std::min(offset, bytes_.size())); }

    // A text in a field of `width` bytes, cut so that a NUL always ends it.
    ByteWriter& Text(std::string_view text, size_t width) { return FullText(text.substr(0, width - 1), width); }

    // A text that may fill its field to the last byte.
    ByteWriter& FullText(std::string_view text, size_t width) {
        text = text.substr(0, width);
        return Append(AsBytes(text)).Zeros(width - text.size());
    }

    ByteWriter& TerminatedText(std::string_view text) { return Append(AsBytes(text)).U8(0); }

    size_t Size() const { return bytes_.size(); }
    ByteView View() const { return bytes_; }
    Bytes Take() { return std::exchange(bytes_, {}); }

    // Starts again in the same storage, for callers that must not allocate.
    void Clear() { bytes_.clear(); }
    void Reserve(size_t capacity) { bytes_.reserve(capacity); }

private:
    template <typename T>
    ByteWriter& Little(T value) {
        for (size_t i = 0; i < sizeof(T); ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }

    Bytes bytes_;
};

}  // namespace quorvane
