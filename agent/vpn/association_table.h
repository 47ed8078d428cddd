#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "agent/vpn/vpn_trace.h"
#include "platform/crypto/session_key.h"
#include "protocol/complex_filter.h"

// What the security associations of both directions have in common.
namespace quorvane::agent {

using Seconds = std::chrono::seconds;

constexpr Seconds kAuditPeriod{180};
constexpr Seconds kLongestIdleTime{180};

inline Seconds UptimeSeconds(const Clock& clock) {
    return std::chrono::floor<Seconds>(clock.Uptime());
}

inline std::optional<crypto::Cipher> CipherOf(uint32_t algorithm) {
    if (algorithm == kAlgorithmRc2) return crypto::Cipher::Rc2;
    if (algorithm == kAlgorithmRc4) return crypto::Cipher::Rc4;
    return std::nullopt;
}

inline const char* CipherName(const crypto::SessionKey& key) {
    return key.Algorithm() == crypto::Cipher::Rc2 ? "RC2" : "RC4";
}

// Every flow makes an association, and so does a recorded key sent again under a new id. Neither may use up the
// memory: a full table gives up those that have been idle longest. One that was still wanted is made again.
constexpr size_t kMaxAssociations = 65536;

template <typename Key, typename Association>
void MakeRoom(std::map<Key, Association>& table) {
    if (table.size() < kMaxAssociations) return;
    const auto last_use = [](const auto& entry) { return entry.second.last_use; };
    const Seconds oldest = last_use(*std::ranges::min_element(table, {}, last_use));
    std::erase_if(table, [&](const auto& entry) { return last_use(entry) == oldest; });
}

// Tells when the next audit is due.
class AuditTimer {
public:
    explicit AuditTimer(const Clock& clock) : clock_(clock), last_(UptimeSeconds(clock)) {}

    bool Strikes() {
        const Seconds now = UptimeSeconds(clock_);
        if (now - last_ < kAuditPeriod) return false;
        last_ = now;
        return true;
    }

private:
    const Clock& clock_;
    Seconds last_;
};

}  // namespace quorvane::agent
