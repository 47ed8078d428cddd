#pragma once

#include <array>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "agent/firewall/statistics/host_table.h"
#include "agent/firewall/statistics/monitored_networks.h"

namespace quorvane::agent {

// One connection, and where it is booked for each of its two hosts.
struct ConnectionTrack {
    struct Booking {
        std::weak_ptr<MonitoredHost> host;
        HostLink* link = nullptr;  // an open one of that host's, for as long as the host is there
    };

    uint64_t number = 0;
    ConnectionRecord record;
    DateTime first_seen;
    DateTime last_activity;
    std::array<Booking, 2> bookings;
};

// The connections of the monitored hosts. A track lasts while it has open sessions, and for the keep time after.
class ConnectionTracks {
public:
    static constexpr size_t kMaxTracks = 32'768;

    ConnectionTracks(HostTable& hosts, const MonitoredNetworks& networks, const FirewallSettings& settings)
        : hosts_(hosts), networks_(networks), settings_(settings) {}

    // The session's track, valid until the session closes it. Null when neither host is monitored or there is no room.
    ConnectionTrack* OpenConnection(const SessionKey& key, const DateTime& now);
    void CountConnectionBytes(ConnectionTrack& track, const ConnectionBytes& bytes, const DateTime& now);
    void CloseConnection(ConnectionTrack& track, const DateTime& now);

    void Expire(const DateTime& now);

    // Oldest first.
    std::vector<ConnectionRecord> List(const DateTime& now);

private:
    ConnectionTrack* Find(const SessionKey& key) const;
    void Index(ConnectionTrack& track);
    void Unindex(const ConnectionTrack& track);
    void Book(ConnectionTrack::Booking& booking, const std::shared_ptr<MonitoredHost>& host, const SessionKey& key,
              const DateTime& now);
    ConnectionEnds EndsOf(const SessionKey& key) const;
    uint32_t KeepSeconds() const;

    HostTable& hosts_;
    const MonitoredNetworks& networks_;
    const FirewallSettings& settings_;

    std::list<ConnectionTrack> tracks_;
    // By the pair of hosts, the protocol and each port through which a new session can still join the track.
    std::map<SessionKey, ConnectionTrack*> index_;
    uint64_t tracks_made_ = 0;
    DateTime last_expiry_;
};

}  // namespace quorvane::agent
