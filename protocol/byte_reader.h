#pragma once

#include <algorithm>
#include <array>
#include <string>

#include "platform/bytes.h"

namespace quorvane {

// The one way into untrusted bytes. A read beyond the end yields zeros and fails the reader for good, so a decoder
// reads all its fields and then asks Ok() once. Numbers are little-endian unless the name says otherwise.
class ByteReader {
public:
    explicit ByteReader(ByteView bytes) : bytes_(bytes) {}

    bool Ok() const { return ok_; }
    size_t Position() const { return position_; }
    size_t Remaining() const { return bytes_.size() - position_; }
    bool AtEnd() const { return Remaining() == 0; }

    // For a decoder that finds a field out of range.
    void Fail() {
        ok_ = false;
        position_ = bytes_.size();
    }

    uint8_t U8() { return Little<uint8_t>(); }
    uint16_t U16() { return Little<uint16_t>(); }
    uint32_t U32() { return Little<uint32_t>(); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint16_t BigU16() { return __builtin_bswap16(U16()); }
    uint32_t BigU32() { return __builtin_bswap32(U32()); }

    // The next `count` bytes, or none at all.
    ByteView Take(size_t count) {
        if (count > Remaining()) {
            Fail();
            return {};
        }
        position_ += count;
        return bytes_.subspan(position_ - count, count);
    }
    ByteView Rest() { return Take(Remaining()); }
    void Skip(size_t count) { Take(count); }

    template <size_t N>
    std::array<uint8_t, N> Array() {
        std::array<uint8_t, N> result{};
        std::ranges::copy(Take(N), result.begin());
        return result;
    }

    // A text in a field of `width` bytes: up to its first NUL, or all of the field.
    std::string Text(size_t width) {
        const std::string_view field = AsText(Take(width));
        return std::string(field.substr(0, field.find('\0')));
    }

    // A text of any length, ended by a NUL that must be there.
    std::string TerminatedText() {
        const size_t length = AsText(bytes_.subspan(position_)).find('\0');
        return Text(length == std::string_view::npos ? Remaining() + 1 : length + 1);
    }

private:
    template <typename T>
    T Little() {
        T value = 0;
        const ByteView field = Take(sizeof(T));
        for (size_t i = 0; i < field.size(); ++i) value |= static_cast<T>(T{field[i]} << (8 * i));
        return value;
    }

    ByteView bytes_;
    size_t position_ = 0;
    bool ok_ = true;
};

}  // namespace quorvane
