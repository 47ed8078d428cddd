#pragma once

#include <map>
#include <mutex>

#include "agent/vpn/association_table.h"
#include "agent/vpn/key_ring.h"

namespace quorvane::agent {

// The way out of the tunnels: the security associations that partners have opened, by their ids.
class ReceiveAssociations {
public:
    ReceiveAssociations(const KeyRing& keys, const Clock& clock, const VpnTrace& trace)
        : keys_(keys), clock_(clock), trace_(trace) {}

    // The datagram in a message, which may come from anybody.
    std::optional<Bytes> Decipher(ByteView message);

    // Deletes the idle, when it is time to.
    void AuditIfDue();

    void Show() const;

private:
    struct Association {
        uint32_t sender;
        crypto::SessionKey key;
        Bytes imported_key;  // as it travelled
        Seconds last_use;
    };
    using Table = std::map<AssociationId, Association>;

    static std::string Describe(const char* label, const Table::value_type& entry);
    Association* AssociationFor(const EncipheredFrame& frame);
    Association* Create(const EncipheredFrame& frame);
    std::optional<crypto::SessionKey> ImportKey(const EncipheredFrame& frame) const;
    void TraceAll(const char* label) const;

    const KeyRing& keys_;
    const Clock& clock_;
    const VpnTrace& trace_;
    AuditTimer audit_{clock_};
    mutable std::mutex mutex_;  // one thread works here, but a command may look
    Table table_;
};

}  // namespace quorvane::agent
