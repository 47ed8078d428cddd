#pragma once

#include <optional>
#include <span>
#include <vector>

#include "protocol/ip.h"

// What an agent reports of the traffic under way. "Sent" is towards the card and "received" from it, whichever host
// is the monitored one.
namespace quorvane {

// Who talks to whom. A is the source of the first session; a port that further sessions shared is the service's.
struct ConnectionEnds {
    static constexpr size_t kSize = 26;

    uint32_t address_a = 0;
    uint32_t address_b = 0;
    bool a_monitored = false;
    bool b_monitored = false;
    uint16_t protocol = 0;
    uint16_t port_a = 0;
    uint32_t port_a_shared = 0;
    uint16_t port_b = 0;
    uint32_t port_b_shared = 0;

    bool operator==(const ConnectionEnds&) const = default;
};

void EncodeConnectionEnds(ByteWriter& out, const ConnectionEnds& ends);
std::optional<ConnectionEnds> DecodeConnectionEnds(ByteReader& in);

struct ConnectionBytes {
    uint32_t sent = 0;
    uint32_t received = 0;

    bool operator==(const ConnectionBytes&) const = default;
};

void EncodeConnectionBytes(ByteWriter& out, const ConnectionBytes& bytes);
std::optional<ConnectionBytes> DecodeConnectionBytes(ByteReader& in);

struct ConnectionRecord {
    static constexpr size_t kSize = 58;

    ConnectionEnds ends;
    ConnectionBytes bytes;
    uint32_t open_sessions = 0;
    uint32_t age = 0;  // seconds

    bool operator==(const ConnectionRecord&) const = default;
};

void EncodeConnectionRecord(ByteWriter& out, const ConnectionRecord& record);
std::optional<ConnectionRecord> DecodeConnectionRecord(ByteReader& in);

// One reply to Request::GetConnections. The closing one, Reply::LastConnections, has a number and no records.
struct ConnectionsPart {
    static constexpr size_t kMaxRecords = 69;

    uint32_t number = 0;  // from 1
    std::vector<ConnectionRecord> records;
};

Bytes EncodeConnectionsPart(uint32_t number, std::span<const ConnectionRecord> records);
std::optional<ConnectionsPart> DecodeConnectionsPart(ByteView body);

constexpr bool HasPorts(uint16_t protocol) {
    return protocol == kProtocolTcp || protocol == kProtocolUdp;
}

// The ports are 0 for a protocol that has none.
struct SessionKey {
    uint32_t source = 0;
    uint32_t destination = 0;
    uint16_t source_port = 0;
    uint16_t destination_port = 0;
    uint8_t protocol = 0;

    SessionKey Reversed() const { return {destination, source, destination_port, source_port, protocol}; }
    auto operator<=>(const SessionKey&) const =
        default;  // NOLINT(modernize-use-nullptr): clang-tidy 14 misreads defaulted comparisons
};

struct SessionTraffic {
    uint32_t bytes = 0;
    uint32_t frames = 0;
    uint32_t last_time = 0;

    bool operator==(const SessionTraffic&) const = default;
};

// A session as Request::GetActiveSessions lists it: turned so that the monitored host is the destination.
struct SessionItem {
    static constexpr size_t kSize = 46;

    SessionKey key;
    uint32_t start_time = 0;
    uint32_t duration = 0;
    SessionTraffic received;
    SessionTraffic sent;

    bool operator==(const SessionItem&) const = default;
};

void EncodeSessionItem(ByteWriter& out, const SessionItem& item);
std::optional<SessionItem> DecodeSessionItem(ByteReader& in);

struct SessionsPart {
    static constexpr size_t kMaxItems = 87;

    uint16_t total = 0;
    uint16_t first = 0;
    std::vector<SessionItem> items;
};

// One body at least; the last goes out as Reply::LastSession.
std::vector<Bytes> EncodeSessionsParts(std::span<const SessionItem> items);
std::optional<SessionsPart> DecodeSessionsPart(ByteView body);

}  // namespace quorvane
