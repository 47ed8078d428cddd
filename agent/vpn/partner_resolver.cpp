#include "agent/vpn/partner_resolver.h"

#include "agent/core/installed_file.h"
#include "agent/vpn/crypt_file.h"

namespace quorvane::agent {
namespace {

using namespace std::chrono_literals;

// Partners tell keys apart by the second in which they were made, so the first must not share it with the last one
// before a restart.
constexpr Milliseconds kStartDelay = 1s;
constexpr Milliseconds kLongestWait = 70ms;

}  // namespace

bool PartnerResolver::Listen() {
    return udp_.RegisterUdpReceiver(fmt::underlying(TlvCode::PartnerResolution),
                                    [this](ByteView message, Endpoint) { messages_.Offer(ToBytes(message)); });
}

void PartnerResolver::Cr_AgentResoluter() {
    if (!agent_.state.Pause(kStartDelay)) return;
    while (messages_.IsOpen()) {
        // The reload comes between the wait and the message, which may be from a partner installed just now.
        const std::optional<Bytes> message = messages_.Pop(kLongestWait);
        if (reload_.exchange(false)) ReloadPartners();
        const bool due = agent_.clock.Uptime() >= next_announcement_;
        if (due) Announce();
        if (const auto alert = message ? keys_.HandleResolution(*message) : std::nullopt) {
            agent_.alerts.QueueAlert(*alert);
        }
        // A write that failed is tried again with the next announcement.
        if (keys_.TakeChange() || due) WriteBackDigests();
    }
}

void PartnerResolver::ReloadPartners() {
    const std::unique_lock lock = installer_.LockStrategy();
    keys_.LoadPartners(ReadCryptFile().value_or(CryptFile()).properties);
    next_announcement_ = agent_.clock.Uptime();
}

void PartnerResolver::Announce() {
    next_announcement_ = agent_.clock.Uptime() + kAnnouncementPeriod;
    const auto [message, partners] = keys_.Announce();
    for (const uint32_t partner : partners) udp_.Qv_InsertToOut(message, {partner, kDefaultAgentUdpPort});
}

void PartnerResolver::WriteBackDigests() {
    const std::unique_lock lock = installer_.LockStrategy();
    const std::optional<CryptFile> stored = ReadCryptFile();
    if (!stored) return;
    CryptFile file = *stored;
    keys_.FillInKeys(file.properties);
    if (file != stored) WriteInstalledFile(kCryptPropertiesFile, EncodeCryptFile(file));
}

}  // namespace quorvane::agent
