#pragma once

#include <map>
#include <mutex>

#include "agent/vpn/association_table.h"
#include "agent/vpn/key_ring.h"
#include "protocol/vpn_frames.h"

namespace quorvane::agent {

// The way into the tunnels: one security association, with a session key of its own, for each outgoing flow.
class SendAssociations {
public:
    SendAssociations(const KeyRing& keys, const Clock& clock, const VpnTrace& trace)
        : keys_(keys), clock_(clock), trace_(trace) {}

    // The message for the partner that the descriptor names. None, and the datagram is lost, when anything fails.
    std::optional<Bytes> Encipher(const DivertedDatagram& diverted);

    // Deletes the idle and the outlived, when it is time to.
    void AuditIfDue();

    void Show() const;

private:
    struct Selector {
        uint16_t source_port;
        uint16_t destination_port;
        uint32_t algorithm;
        uint8_t protocol;
        uint32_t source;
        uint32_t destination;

        auto operator<=>(const Selector&) const =
            default;  // NOLINT(modernize-use-nullptr): clang-tidy 14 misreads defaulted comparisons
    };
    struct Association {
        AssociationId id;
        uint32_t key_number;
        uint32_t partner;
        crypto::SessionKey key;
        std::optional<crypto::PublicKey> exported_for;
        Bytes exported_key;
        Seconds end;
        Seconds last_use;
        uint32_t messages = 0;
    };
    using Table = std::map<Selector, Association>;

    static std::optional<Selector> SelectorOf(const DivertedDatagram& diverted);
    static std::string Describe(const char* label, const Table::value_type& entry);
    Association* AssociationFor(const Selector& selector, const RuleEncryption& rule);
    Association* Create(const Selector& selector, const RuleEncryption& rule);
    bool FollowPartnerKey(Association& association) const;
    Table::iterator Delete(Table::iterator entry);
    void TraceAll(const char* label) const;

    const KeyRing& keys_;
    const Clock& clock_;
    const VpnTrace& trace_;
    AuditTimer audit_{clock_};
    mutable std::mutex mutex_;  // one thread works here, but a command may look
    Table table_;
    uint32_t made_ = 0;
};

}  // namespace quorvane::agent
