#include "agent/vpn/key_ring.h"

#include <algorithm>

#include <fmt/printf.h>

#include "common/md5.h"
#include "common/trace.h"
#include "platform/address.h"
#include "protocol/fw_rule.h"

namespace quorvane::agent {
namespace {

using namespace std::chrono_literals;

constexpr Milliseconds kRenewalPeriod = 24h;
constexpr Milliseconds kPartnerKeyLifetime = 36h;
constexpr Milliseconds kRepeatsIgnoredFor = 12h;
constexpr Milliseconds kAbandonedAfter = 2 * kAnnouncementPeriod + 10s;  // one announcement may be lost
constexpr uint32_t kOwnProviderMask = 1;
constexpr size_t kVpnIdSize = 16;

// Only who knows the sender's VPN ID can make or read its announcement.
std::optional<crypto::SessionKey> AnnouncementKey(uint32_t key_time, std::string_view vpn_id) {
    return crypto::SessionKey::Derive(crypto::Cipher::Rc4,
                                      Get_Digest(ByteWriter().BigU32(key_time).FullText(vpn_id, kVpnIdSize).View()));
}

}  // namespace

bool KeyRing::CraInitCrypt() {
    const std::lock_guard lock(mutex_);
    current_ = crypto::KeyPair::Generate();
    second_ = crypto::KeyPair::Generate();
    return current_ && second_;
}

void KeyRing::LoadPartners(const CryptProperties& properties) {
    const std::lock_guard lock(mutex_);
    vpn_id_ = properties.vpn_id;
    address_ = properties.address;
    partners_.clear();
    for (const VpnPartnerItem& partner : properties.partners)
        partners_.emplace(partner.address, Partner{partner.vpn_id});
    changed_ = true;
}

KeyRing::Announcement KeyRing::Announce() {
    const std::lock_guard lock(mutex_);
    const Milliseconds now = clock_.Uptime();
    if (now >= next_renewal_) Renew();

    const std::optional<Bytes> message = BuildResolution();
    Announcement announcement{message.value_or(Bytes())};
    for (auto& [address, partner] : partners_) {
        if (partner.key && now - partner.key->accepted > kPartnerKeyLifetime) {
            partner.key.reset();
            changed_ = true;
        }
        if (message) announcement.partners.push_back(address);
    }
    return announcement;
}

void KeyRing::Renew() {
    PrintInfo("Public key is updated!!!");
    key_time_.reset();
    changed_ = true;
    std::optional<crypto::KeyPair> pair = crypto::KeyPair::Generate();
    if (!pair) return;
    second_ = std::exchange(current_, std::move(pair));
    key_time_ = static_cast<uint32_t>(clock_.Now());
    next_renewal_ = clock_.Uptime() + kRenewalPeriod;
}

std::optional<Bytes> KeyRing::BuildResolution() const {
    if (!key_time_) return std::nullopt;
    const std::optional<Bytes> plain = EncodePublicKeyMessage({kOwnProviderMask, current_->PublicKeyBlob()});
    std::optional<crypto::SessionKey> key = AnnouncementKey(*key_time_, vpn_id_);
    const std::optional<Bytes> enciphered = plain && key ? key->Encrypt(*plain) : std::nullopt;
    return enciphered ? EncodePartnerResolution({*key_time_, address_, *enciphered}) : std::nullopt;
}

std::optional<AlertRecord> KeyRing::HandleResolution(ByteView message) {
    const std::optional<PartnerResolution> resolution = DecodePartnerResolution(message);
    if (!resolution) return std::nullopt;
    const std::lock_guard lock(mutex_);
    const auto partner = partners_.find(resolution->sender);
    const AlertId alert =
        partner == partners_.end() ? AlertId::KeyExchangeFromStranger : Accept(partner->second, *resolution);
    if (alert == AlertId::None) return std::nullopt;
    return AlertRecord{.source = resolution->sender, .action = kActionEncrypt, .id = alert};
}

// Anybody can send in a partner's name, so a refusal leaves the key that the partner has. Anybody can also send a
// recorded announcement again, with bits of its key turned or not. So a key that is still being announced gives way
// only to a newer one, and a key that is not gives way to any.
AlertId KeyRing::Accept(Partner& partner, const PartnerResolution& resolution) {
    const Milliseconds now = clock_.Uptime();
    std::optional<PartnerKey>& held = partner.key;
    const bool in_use = held && now - held->last_announced <= kAbandonedAfter;
    if (held && held->time == resolution.key_time) {
        const bool repeated = std::ranges::equal(held->announcement, resolution.enciphered);
        if (repeated) held->last_announced = now;
        if (repeated ? now - held->accepted <= kRepeatsIgnoredFor : in_use) return AlertId::None;
    }
    std::optional<crypto::SessionKey> cipher = AnnouncementKey(resolution.key_time, partner.vpn_id);
    const std::optional<Bytes> plain = cipher ? cipher->Decrypt(resolution.enciphered) : std::nullopt;
    const std::optional<PublicKeyMessage> offer = plain ? DecodePublicKeyMessage(*plain) : std::nullopt;
    if (!offer) return AlertId::WrongVpnId;
    if ((offer->provider_mask & kOwnProviderMask) == 0) return AlertId::IncompatibleCryptoProvider;
    if (in_use && resolution.key_time < held->time) return AlertId::None;

    if (const std::optional<crypto::PublicKey> key = crypto::PublicKey::Import(offer->blob)) {
        held = {.key = *key,
                .digest = Get_Digest(offer->blob),
                .time = resolution.key_time,
                .provider_mask = offer->provider_mask | kOwnProviderMask,
                .announcement = ToBytes(resolution.enciphered),
                .accepted = now,
                .last_announced = now};
        changed_ = true;
        PrintInfo(fmt::sprintf("Public key for %s is accepted. ", hostadtoa(resolution.sender)));
    }
    return AlertId::None;
}

bool KeyRing::TakeChange() {
    const std::lock_guard lock(mutex_);
    return std::exchange(changed_, false);
}

void KeyRing::FillInKeys(CryptProperties& properties) const {
    const std::lock_guard lock(mutex_);
    properties.key_valid = key_time_.has_value();
    properties.key_digest = key_time_ ? Get_Digest(current_->PublicKeyBlob()) : PublicKeyDigest{};
    for (VpnPartnerItem& item : properties.partners) {
        const auto partner = partners_.find(item.address);
        item.key_known = partner != partners_.end() && partner->second.key;
        item.key_digest = item.key_known ? partner->second.key->digest : PublicKeyDigest{};
        item.provider_mask = item.key_known ? partner->second.key->provider_mask : 0;
    }
}

uint32_t KeyRing::OwnAddress() const {
    const std::lock_guard lock(mutex_);
    return address_;
}

std::optional<crypto::PublicKey> KeyRing::KeyOf(uint32_t address) const {
    const std::lock_guard lock(mutex_);
    const auto partner = partners_.find(address);
    if (partner == partners_.end() || !partner->second.key) return std::nullopt;
    return partner->second.key->key;
}

std::optional<crypto::SessionKey> KeyRing::ImportSessionKey(ByteView blob) const {
    // The sending thread asks the ring for every datagram, and is not to wait for RSA.
    std::unique_lock lock(mutex_);
    const std::optional<crypto::KeyPair> pairs[] = {current_, second_};
    lock.unlock();
    for (const std::optional<crypto::KeyPair>& pair : pairs) {
        if (auto key = pair ? pair->ImportSessionKey(blob) : std::nullopt) return key;
    }
    return std::nullopt;
}

}  // namespace quorvane::agent
