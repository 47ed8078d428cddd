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
    struct ImportedKey {
        crypto::SessionKey cipher;
        Bytes blob;  // as it travelled
    };
    // Anybody can send a recorded key under a live id, so a later key does not replace the first: both are tried.
    struct Association {
        uint32_t sender;
        ImportedKey first;
        std::optional<ImportedKey> latest;
        Seconds last_use;

        bool Holds(ByteView blob) const;
        std::optional<Bytes> Decrypt(const EncipheredFrame& frame);
    };
    using Table = std::map<AssociationId, Association>;

    static std::string Describe(const char* label, const Table::value_type& entry);
    Association* AssociationFor(const EncipheredFrame& frame);
    Association* Create(const EncipheredFrame& frame);
    std::optional<ImportedKey> ImportKey(const EncipheredFrame& frame) const;
    void TraceAll(const char* label) const;

    const KeyRing& keys_;
    const Clock& clock_;
    const VpnTrace& trace_;
    AuditTimer audit_{clock_};
    mutable std::mutex mutex_;  // one thread works here, but a command may look
    Table table_;
};

}  // namespace quorvane::agent
