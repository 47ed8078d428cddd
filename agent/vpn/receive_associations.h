#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "agent/vpn/association_table.h"
#include "agent/vpn/key_ring.h"

namespace quorvane::agent {

// The way out of the tunnels: the security associations that partners have opened, by their ids.
class ReceiveAssociations {
public:
    ReceiveAssociations(const KeyRing& keys, const Clock& clock, const VpnTrace& trace)
        : keys_(keys), clock_(clock), trace_(trace) {}

    // What the encryption rules name for each partner: the networks at the two ends of each of its tunnels.
    struct TunnelEnds {
        RuleAddresses one;
        RuleAddresses other;
    };
    using TunnelNetworks = std::map<uint32_t, std::vector<TunnelEnds>>;
    void SetTunnelNetworks(TunnelNetworks networks);

    // The datagram in a message, which may come from anybody; `sender` is the address that it came from.
    std::optional<Bytes> Decipher(ByteView message, uint32_t sender);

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
    bool IsFromTunnel(ByteView datagram, uint32_t partner);
    void TraceAll(const char* label) const;

    const KeyRing& keys_;
    const Clock& clock_;
    const VpnTrace& trace_;
    AuditTimer audit_{clock_};
    mutable std::mutex mutex_;  // one thread works here, but a command may look
    Table table_;
    TunnelNetworks networks_;
    uint64_t foreign_sources_ = 0;  // deciphered datagrams dropped for their source
};

}  // namespace quorvane::agent
