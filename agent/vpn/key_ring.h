#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/crypto/exchange_keys.h"
#include "protocol/alert_record.h"
#include "protocol/partner_messages.h"
#include "protocol/vpn_messages.h"

namespace quorvane::agent {

constexpr Milliseconds kAnnouncementPeriod = std::chrono::seconds(30);

// The agent's own key pairs and its partners' public keys, with the rules of their exchange. It knows no sockets and
// no files. Any thread may call it.
class KeyRing {
public:
    struct Announcement {
        Bytes message;
        std::vector<uint32_t> partners;
    };

    explicit KeyRing(const Clock& clock) : clock_(clock) {}

    // Makes the first key pairs.
    bool CraInitCrypt();

    // The partners' keys are forgotten with the old list, until they are announced again.
    void LoadPartners(const CryptProperties& properties);

    // Renews the own pair when that is due, and forgets expired keys. It is for nobody while there is no own key.
    Announcement Announce();

    // Takes in a partner's announcement. Gives the alert for one that is refused; a malformed one is only dropped.
    std::optional<AlertRecord> HandleResolution(ByteView message);

    // Whether what FillInKeys tells has changed since the last call.
    bool TakeChange();
    void FillInKeys(CryptProperties& properties) const;

    uint32_t OwnAddress() const;
    std::optional<crypto::PublicKey> KeyOf(uint32_t partner) const;
    std::optional<crypto::SessionKey> ImportSessionKey(ByteView blob) const;

private:
    struct PartnerKey {
        crypto::PublicKey key;
        PublicKeyDigest digest;
        uint32_t time;  // of its making, by the partner's clock
        uint32_t provider_mask;
        Bytes announcement;  // the enciphered part
        Milliseconds accepted;
        Milliseconds last_announced;
    };
    struct Partner {
        std::string vpn_id;
        std::optional<PartnerKey> key;
    };

    void Renew();
    std::optional<Bytes> BuildResolution() const;
    AlertId Accept(Partner& partner, const PartnerResolution& resolution);

    const Clock& clock_;
    mutable std::mutex mutex_;
    std::optional<crypto::KeyPair> current_;
    std::optional<crypto::KeyPair> second_;  // for partners who have not yet heard of the current one
    std::optional<uint32_t> key_time_;       // none while the current pair is not to be announced
    Milliseconds next_renewal_{};
    std::string vpn_id_;
    uint32_t address_ = 0;
    std::map<uint32_t, Partner> partners_;
    bool changed_ = false;
};

}  // namespace quorvane::agent
