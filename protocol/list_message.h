#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

namespace quorvane {

// Which records of a list one message carries. An empty list travels as one message with `last` 0xFFFF.
struct ListSpan {
    uint16_t total = 0;
    uint16_t first = 0;
    uint16_t last = 0xFFFF;

    size_t Count() const { return total == 0 ? 0 : last - first + 1; }
    bool Valid() const { return total == 0 || (first <= last && last < total); }
    bool EndsList() const { return total == 0 || last == total - 1; }
    bool operator==(const ListSpan&) const = default;
};

void EncodeListSpan(ByteWriter& out, const ListSpan& span);
std::optional<ListSpan> DecodeListSpan(ByteReader& in);

// How a request names the strategy that it belongs to. Times are seconds since 1970.
struct StrategyLabel {
    static constexpr size_t kSize = 26;

    std::string name;
    uint32_t updated = 0;
    uint32_t created = 0;
    uint32_t manager = 0;  // 0 on the wire; the agent fills it in

    bool operator==(const StrategyLabel&) const = default;
};

void EncodeStrategyLabel(ByteWriter& out, const StrategyLabel& label);
std::optional<StrategyLabel> DecodeStrategyLabel(ByteReader& in);

// How an agent describes a strategy that it holds. An empty name means none.
struct StrategyIdentity {
    static constexpr size_t kSize = 26;

    std::string name;
    uint32_t installed = 0;
    uint32_t updated = 0;
    uint32_t created = 0;
    uint32_t manager = 0;

    bool operator==(const StrategyIdentity&) const = default;
};

void EncodeStrategyIdentity(ByteWriter& out, const StrategyIdentity& identity);
std::optional<StrategyIdentity> DecodeStrategyIdentity(ByteReader& in);

// The start of every body that carries a strategy's rules or assignments.
struct ListHead {
    static constexpr size_t kSize = 32;

    StrategyLabel strategy;
    ListSpan span;
};

void EncodeListHead(ByteWriter& out, const ListHead& head);
std::optional<ListHead> DecodeListHead(ByteReader& in);

template <typename Record>
struct ListMessage {
    ListHead head;
    std::vector<Record> records;
};

template <typename Record>
using RecordEncoder = void (*)(ByteWriter&, const Record&);
template <typename Record>
using RecordDecoder = std::optional<Record> (*)(ByteReader&);

// A record inside another. Should it be cut short, the reader has failed, and the outer decoder asks it at the end.
template <typename Record>
Record Field(std::optional<Record> inner) {
    return inner ? std::move(*inner) : Record{};
}

// Exactly `count` records.
template <typename Record>
std::optional<std::vector<Record>> DecodeRecords(ByteReader& in, size_t count, RecordDecoder<Record> decode) {
    std::vector<Record> records;
    while (records.size() < count) {
        std::optional<Record> record = decode(in);
        if (!record) return std::nullopt;
        records.push_back(std::move(*record));
    }
    return records;
}

// The same, where nothing may follow them.
template <typename Record>
std::optional<std::vector<Record>> DecodeLastRecords(ByteReader& in, size_t count, RecordDecoder<Record> decode) {
    auto records = DecodeRecords(in, count, decode);
    return in.Ok() && in.AtEnd() ? std::move(records) : std::nullopt;
}

// As many records as there are. One that is cut short fails the reader.
template <typename Record>
std::vector<Record> DecodeRest(ByteReader& in, RecordDecoder<Record> decode) {
    std::vector<Record> records;
    while (!in.AtEnd()) records.push_back(Field(decode(in)));
    return records;
}

// A body that has a ListHead at its start and, from `records_offset` to its end, the records that the head announces.
template <typename Record>
std::optional<ListMessage<Record>> DecodeListMessage(ByteView body, size_t records_offset, size_t max_total,
                                                     RecordDecoder<Record> decode) {
    ByteReader in(body);
    const std::optional<ListHead> head = DecodeListHead(in);
    if (!head || head->span.total > max_total) return std::nullopt;
    in.Skip(records_offset - ListHead::kSize);
    auto records = DecodeLastRecords(in, head->span.Count(), decode);
    if (!records) return std::nullopt;
    return ListMessage<Record>{*head, std::move(*records)};
}

// Cuts a list into bodies of at most `per_message` records, each begun by `begin(ByteWriter&, ListSpan)`. An empty
// list gives one body. A list too long to number stops at 65535, a total that every agent refuses.
template <typename Record, typename Begin>
std::vector<Bytes> SplitList(std::span<const Record> records, size_t per_message, RecordEncoder<Record> encode,
                             Begin begin) {
    const size_t total = std::min<size_t>(records.size(), UINT16_MAX);
    std::vector<Bytes> bodies;
    size_t first = 0;
    do {
        const size_t count = std::min(per_message, total - first);
        ByteWriter out;
        begin(out, ListSpan{static_cast<uint16_t>(total), static_cast<uint16_t>(first),
                            static_cast<uint16_t>(first + count - 1)});
        for (const Record& record : records.subspan(first, count)) encode(out, record);
        bodies.push_back(out.Take());
        first += count;
    } while (first < total);
    return bodies;
}

}  // namespace quorvane
