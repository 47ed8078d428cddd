#include "agent/firewall/statistics/host_entry.h"

#include <numeric>

#include "agent/firewall/statistics/calendar.h"
#include "protocol/date_time_record.h"
#include "protocol/list_message.h"

namespace quorvane::agent {
namespace {

constexpr size_t kEntrySize = 140;

// The checksum covers the hosts' own bytes, not their connections.
uint32_t EntrySum(ByteView file, size_t start) {
    const ByteView entry = file.subspan(start, kEntrySize);
    return std::accumulate(entry.begin(), entry.end(), uint32_t{0});
}

void EncodeEntry(ByteWriter& out, const HostEntry& entry, bool another_follows) {
    out.U32(entry.address);
    for (const HostTotal& total : {entry.sent, entry.received}) out.U32(total.before_last_frame).U32(total.bytes);
    out.U32(entry.period_length);
    for (const DateTime& time : {entry.last_frame, entry.earliest, entry.latest, entry.period_start})
        EncodeDateTime(out, time);
    EncodeDayRecord(out, entry.day);
    out.U32(!entry.links.empty()).U32(another_follows);
    for (const HostLink& link : entry.links) {
        EncodeHostConnection(out, link.connection);
        out.U16(0).U32(link.open_sessions).U32(&link != &entry.links.back());
    }
}

std::optional<HostEntry> DecodeEntry(ByteReader& in, bool& another_follows) {
    HostEntry entry{
        .address = in.U32(), .sent = {in.U32(), in.U32()}, .received = {in.U32(), in.U32()}, .period_length = in.U32()};
    for (DateTime* time : {&entry.last_frame, &entry.earliest, &entry.latest, &entry.period_start})
        *time = Field(DecodeDateTime(in));
    entry.day = Field(DecodeDayRecord(in));
    bool link_follows = in.U32() != 0;
    another_follows = in.U32() != 0;
    while (link_follows) {
        const HostConnection connection = Field(DecodeHostConnection(in));
        in.Skip(sizeof(uint16_t));
        entry.links.push_back({connection, in.U32()});
        link_follows = in.U32() != 0;
    }
    return IfWhole(in, std::move(entry));
}

}  // namespace

DaySummary HostEntry::Summary() const {
    DaySummary summary{address, day};
    summary.day.active_seconds = AtMostADay(uint64_t{day.active_seconds} + period_length);
    return summary;
}

Bytes EncodeDayFile(const HostEntry& entry) {
    ByteWriter out;
    EncodeEntry(out, entry, false);
    return out.Take();
}

std::optional<HostEntry> DecodeDayFile(ByteView file) {
    ByteReader in(file);
    bool another_follows = false;
    return DecodeEntry(in, another_follows);
}

Bytes EncodeStatisticsFile(std::span<const HostEntry* const> entries) {
    ByteWriter out;
    uint32_t sum = 0;
    for (const HostEntry* entry : entries) {
        const size_t start = out.Size();
        EncodeEntry(out, *entry, entry != entries.back());
        sum += EntrySum(out.View(), start);
    }
    return out.U32(sum).Take();
}

std::optional<std::vector<HostEntry>> DecodeStatisticsFile(ByteView file) {
    ByteReader in(file);
    std::vector<HostEntry> entries;
    uint32_t sum = 0;
    for (bool another_follows = true; another_follows;) {
        const size_t start = in.Position();
        std::optional<HostEntry> entry = DecodeEntry(in, another_follows);
        if (!entry || entries.size() == kMaxHosts) return std::nullopt;
        sum += EntrySum(file, start);
        entries.push_back(std::move(*entry));
    }
    if (in.U32() != sum) return std::nullopt;
    return IfWhole(in, std::move(entries));
}

}  // namespace quorvane::agent
