#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

namespace quorvane {

// A record on its own: `Encoded(EncodeFwParams, params)`.
template <typename Record>
Bytes Encoded(void (*encode)(ByteWriter&, const Record&), const Record& record) {
    ByteWriter out;
    encode(out, record);
    return out.Take();
}

// The record at the start of `bytes`: `Decoded(DecodeFwParams, bytes)`.
template <typename Record>
std::optional<Record> Decoded(std::optional<Record> (*decode)(ByteReader&), ByteView bytes) {
    ByteReader in(bytes);
    return decode(in);
}

// A decoder's last line.
template <typename Record>
std::optional<Record> IfWhole(const ByteReader& in, Record record) {
    return in.Ok() ? std::optional(std::move(record)) : std::nullopt;
}

// A table of fixed room whose first entries are in use; the rest is zeros. Entries beyond the room are left out.
template <typename Entries, typename Entry>
void EncodeFixedTable(ByteWriter& out, const Entries& entries, size_t room, void (*encode)(ByteWriter&, const Entry&)) {
    const size_t count = std::min(entries.size(), room);
    for (size_t i = 0; i < count; ++i) encode(out, entries[i]);
    out.Zeros((room - count) * Entry::kSize);
}

// Fails the reader when `count` exceeds the room or an entry is refused.
template <typename Entry>
std::vector<Entry> DecodeFixedTable(ByteReader& in, size_t count, size_t room,
                                    std::optional<Entry> (*decode)(ByteReader&)) {
    std::vector<Entry> entries;
    if (count > room) in.Fail();
    entries.reserve(in.Ok() ? count : 0);
    while (in.Ok() && entries.size() < count) {
        if (const std::optional<Entry> entry = decode(in)) {
            entries.push_back(*entry);
        } else {
            in.Fail();
        }
    }
    in.Skip((room - entries.size()) * Entry::kSize);
    return entries;
}

}  // namespace quorvane
