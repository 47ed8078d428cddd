#include "agent/vpn/receive_associations.h"

#include "agent/core/debug_text.h"
#include "platform/address.h"
#include "protocol/hex_text.h"
#include "protocol/vpn_frames.h"

namespace quorvane::agent {
namespace {

// A longer one would never fit into an exchange with the driver.
constexpr size_t kLongestDeciphered = kVpnExchangeSize - kVpnFrameHeadSize;

}  // namespace

std::optional<Bytes> ReceiveAssociations::Decipher(ByteView message) {
    const std::optional<EncipheredFrame> frame = DecodeEncipheredFrame(message);
    if (!frame || !CipherOf(frame->algorithm)) return std::nullopt;
    const std::lock_guard lock(mutex_);
    Association* association = AssociationFor(*frame);
    if (association == nullptr) return std::nullopt;

    association->last_use = UptimeSeconds(clock_);
    std::optional<Bytes> datagram = association->key.Decrypt(frame->datagram, frame->vector);
    if (!datagram || datagram->empty() || datagram->size() > kLongestDeciphered) return std::nullopt;
    return datagram;
}

ReceiveAssociations::Association* ReceiveAssociations::AssociationFor(const EncipheredFrame& frame) {
    const auto entry = table_.find(frame.association);
    if (entry == table_.end()) return Create(frame);

    // The key itself tells whether it is new. Going by its number, a forged key under the right number would shut
    // out the real one for good.
    Association& association = entry->second;
    if (frame.session_key.empty() || std::ranges::equal(frame.session_key, association.imported_key))
        return &association;
    std::optional<crypto::SessionKey> key = ImportKey(frame);
    if (!key) return nullptr;
    association.key = std::move(*key);
    association.imported_key = ToBytes(frame.session_key);
    return &association;
}

ReceiveAssociations::Association* ReceiveAssociations::Create(const EncipheredFrame& frame) {
    if (frame.session_key.empty() || !keys_.KeyOf(frame.sender)) return nullptr;
    std::optional<crypto::SessionKey> key = ImportKey(frame);
    if (!key) return nullptr;
    trace_.Association(table_.empty() ? "New SA R (first)" : "New SA R");
    MakeRoom(table_);
    Association association{frame.sender, std::move(*key), ToBytes(frame.session_key), UptimeSeconds(clock_)};
    return &table_.emplace(frame.association, std::move(association)).first->second;
}

std::optional<crypto::SessionKey> ReceiveAssociations::ImportKey(const EncipheredFrame& frame) const {
    std::optional<crypto::SessionKey> key = keys_.ImportSessionKey(frame.session_key);
    if (!key || key->Algorithm() != CipherOf(frame.algorithm)) return std::nullopt;
    return key;
}

void ReceiveAssociations::AuditIfDue() {
    if (!audit_.Strikes()) return;
    const std::lock_guard lock(mutex_);
    PrintDebug(Facility::Vpn, fmt::sprintf("SA Receive NUM = %d", table_.size()));
    trace_.Association("Audit for receive SA tree:");
    TraceAll("Before aud.");
    std::erase_if(table_, [this, now = UptimeSeconds(clock_)](const Table::value_type& entry) {
        const bool idle = now - entry.second.last_use > kLongestIdleTime;
        if (idle) trace_.Association("SA R receive is deleted for partner %s", hostadtoa(entry.second.sender));
        return idle;
    });
    TraceAll("After  aud.");
}

std::string ReceiveAssociations::Describe(const char* label, const Table::value_type& entry) {
    const auto& [id, association] = entry;
    return fmt::sprintf("%s Partner SA receive: %s %s %s", label, hostadtoa(association.sender),
                        CipherName(association.key), HexText(id));
}

void ReceiveAssociations::TraceAll(const char* label) const {
    if (!trace_.associations) return;
    for (const auto& entry : table_) PrintInfo(Describe(label, entry));
}

void ReceiveAssociations::Show() const {
    const std::lock_guard lock(mutex_);
    ShowLine(" The listing of the all Receive security associations:");
    for (const auto& entry : table_) ShowLine("%s", Describe("", entry));
}

}  // namespace quorvane::agent
