#pragma once

#include "protocol/connection_messages.h"
#include "protocol/ip.h"

// Sessions between two hosts that have a port in common make one connection. The second session settles which port.
namespace quorvane::agent {

inline bool UsesPort(const SessionKey& key, uint16_t port) {
    return key.source_port == port || key.destination_port == port;
}

inline bool SameWayRound(const ConnectionEnds& ends, const SessionKey& key) {
    return ends.address_a == key.source && ends.address_b == key.destination;
}

inline bool BelongsTo(const SessionKey& key, const ConnectionEnds& ends) {
    if (ends.protocol != key.protocol || !(SameWayRound(ends, key) || SameWayRound(ends, key.Reversed()))) return false;
    return (ends.port_b_shared == 0 && UsesPort(key, ends.port_a)) ||
           (ends.port_a_shared == 0 && UsesPort(key, ends.port_b));
}

// For a further session that belongs to the connection.
inline void CountSharedPort(ConnectionEnds& ends, const SessionKey& key) {
    if (!HasPorts(key.protocol) || !SameWayRound(ends, key)) return;
    if (ends.port_b_shared == 0 && UsesPort(key, ends.port_a)) {
        ++ends.port_a_shared;
    } else if (ends.port_a_shared == 0 && UsesPort(key, ends.port_b)) {
        ++ends.port_b_shared;
    }
}

}  // namespace quorvane::agent
