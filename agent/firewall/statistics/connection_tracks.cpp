#include "agent/firewall/statistics/connection_tracks.h"

#include "agent/firewall/statistics/calendar.h"
#include "agent/firewall/statistics/shared_ports.h"

namespace quorvane::agent {
namespace {

SessionKey IndexKey(uint32_t one, uint32_t other, uint16_t protocol, uint16_t port) {
    return {std::min(one, other), std::max(one, other), port, 0, static_cast<uint8_t>(protocol)};
}

template <typename Visit>
void ForEachIndexKey(const ConnectionEnds& ends, Visit visit) {
    if (ends.port_b_shared == 0) visit(IndexKey(ends.address_a, ends.address_b, ends.protocol, ends.port_a));
    if (ends.port_a_shared == 0) visit(IndexKey(ends.address_a, ends.address_b, ends.protocol, ends.port_b));
}

template <typename Visit>
void ForEachOpenLink(ConnectionTrack& track, Visit visit) {
    for (ConnectionTrack::Booking& booking : track.bookings) {
        if (booking.link == nullptr) continue;
        if (const std::shared_ptr<MonitoredHost> host = booking.host.lock()) visit(*host, booking.link);
    }
}

}  // namespace

ConnectionTrack* ConnectionTracks::OpenConnection(const SessionKey& key, const DateTime& now) {
    const ConnectionEnds fresh = EndsOf(key);
    if (!fresh.a_monitored && !fresh.b_monitored) return nullptr;
    if (now != last_expiry_) Expire(now);

    ConnectionTrack* track = Find(key);
    if (track != nullptr) {
        Unindex(*track);
        CountSharedPort(track->record.ends, key);
    } else if (tracks_.size() < kMaxTracks) {
        track = &tracks_.emplace_back(ConnectionTrack{.number = ++tracks_made_, .record = {fresh}, .first_seen = now});
    } else {
        return nullptr;
    }
    Index(*track);
    track->last_activity = now;
    ++track->record.open_sessions;

    const ConnectionEnds& ends = track->record.ends;
    if (ends.a_monitored) Book(track->bookings[0], hosts_.FindOrAdd(ends.address_a, now, ends.address_b), key, now);
    if (ends.b_monitored && ends.address_b != ends.address_a) {
        Book(track->bookings[1], hosts_.FindOrAdd(ends.address_b, now, ends.address_a), key, now);
    }
    return track;
}

void ConnectionTracks::Book(ConnectionTrack::Booking& booking, const std::shared_ptr<MonitoredHost>& host,
                            const SessionKey& key, const DateTime& now) {
    if (booking.host.expired()) booking = {.host = host};
    if (booking.link == nullptr) booking.link = host->ReopenLink(key, now, KeepSeconds());
    if (booking.link != nullptr) {
        CountSharedPort(booking.link->connection.ends, key);
    } else {
        hosts_.MakeRoomForLink();
        booking.link = &host->AppendLink(EndsOf(key), now);
    }
    ++booking.link->open_sessions;
    host->CountActivity(*booking.link, {}, now);
}

void ConnectionTracks::CountConnectionBytes(ConnectionTrack& track, const ConnectionBytes& bytes, const DateTime& now) {
    track.last_activity = now;
    track.record.bytes.sent += bytes.sent;
    track.record.bytes.received += bytes.received;
    ForEachOpenLink(track, [&](MonitoredHost& host, HostLink* link) { host.CountActivity(*link, bytes, now); });
}

void ConnectionTracks::CloseConnection(ConnectionTrack& track, const DateTime& now) {
    track.last_activity = now;
    --track.record.open_sessions;
    ForEachOpenLink(track, [&](MonitoredHost& host, HostLink*& link) {
        if (link->open_sessions > 0) --link->open_sessions;
        if (link->open_sessions == 0 && SecondsBetween(link->connection.last_activity, now) >= KeepSeconds()) {
            host.CloseLink(*std::exchange(link, nullptr), now);
        }
    });
}

void ConnectionTracks::Expire(const DateTime& now) {
    last_expiry_ = now;
    tracks_.remove_if([&](ConnectionTrack& track) {
        if (track.record.open_sessions > 0 || SecondsBetween(track.last_activity, now) < KeepSeconds()) return false;
        ForEachOpenLink(track, [&](MonitoredHost& host, HostLink* link) { host.CloseLink(*link, now); });
        Unindex(track);
        return true;
    });
}

std::vector<ConnectionRecord> ConnectionTracks::List(const DateTime& now) {
    Expire(now);
    std::vector<ConnectionRecord> records;
    for (const ConnectionTrack& track : tracks_) {
        records.push_back(track.record);
        records.back().age = SecondsBetween(track.first_seen, now);
    }
    return records;
}

ConnectionTrack* ConnectionTracks::Find(const SessionKey& key) const {
    ConnectionTrack* oldest = nullptr;
    for (const uint16_t port : {key.source_port, key.destination_port}) {
        const auto found = index_.find(IndexKey(key.source, key.destination, key.protocol, port));
        if (found != index_.end() && (oldest == nullptr || found->second->number < oldest->number))
            oldest = found->second;
    }
    return oldest;
}

void ConnectionTracks::Index(ConnectionTrack& track) {
    ForEachIndexKey(track.record.ends, [&](const SessionKey& key) { index_[key] = &track; });
}

void ConnectionTracks::Unindex(const ConnectionTrack& track) {
    ForEachIndexKey(track.record.ends, [&](const SessionKey& key) { index_.erase(key); });
}

ConnectionEnds ConnectionTracks::EndsOf(const SessionKey& key) const {
    return {.address_a = key.source,
            .address_b = key.destination,
            .a_monitored = networks_.FindMonitoredNetwork(key.source),
            .b_monitored = networks_.FindMonitoredNetwork(key.destination),
            .protocol = key.protocol,
            .port_a = key.source_port,
            .port_b = key.destination_port};
}

uint32_t ConnectionTracks::KeepSeconds() const {
    return settings_.connection_keep_minutes * kSecondsPerMinute;
}

}  // namespace quorvane::agent
