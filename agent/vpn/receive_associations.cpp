#include "agent/vpn/receive_associations.h"

#include "agent/core/debug_text.h"
#include "platform/address.h"
#include "protocol/hex_text.h"
#include "protocol/vpn_frames.h"

namespace quorvane::agent {
namespace {

// A longer one would never fit into an exchange with the driver.
constexpr size_t kLongestDeciphered = kVpnExchangeSize - kVpnFrameHeadSize;

// Nothing else in a message tells whether the key was the right one.
bool IsIpDatagram(ByteView bytes) {
    constexpr uint8_t kIpVersion = 4;
    ByteReader header(bytes);
    const uint8_t version = header.U8() >> 4;
    header.Skip(sizeof(uint8_t));
    return version == kIpVersion && header.BigU16() == bytes.size();
}

}  // namespace

bool ReceiveAssociations::Association::Holds(ByteView blob) const {
    return std::ranges::equal(blob, first.blob) || (latest && std::ranges::equal(blob, latest->blob));
}

std::optional<Bytes> ReceiveAssociations::Association::Decrypt(const EncipheredFrame& frame) {
    std::optional<Bytes> datagram = first.cipher.Decrypt(frame.datagram, frame.vector);
    if (!latest || (datagram && IsIpDatagram(*datagram))) return datagram;
    return latest->cipher.Decrypt(frame.datagram, frame.vector);
}

std::optional<Bytes> ReceiveAssociations::Decipher(ByteView message) {
    const std::optional<EncipheredFrame> frame = DecodeEncipheredFrame(message);
    if (!frame || !CipherOf(frame->algorithm)) return std::nullopt;
    const std::lock_guard lock(mutex_);
    Association* association = AssociationFor(*frame);
    if (association == nullptr) return std::nullopt;

    association->last_use = UptimeSeconds(clock_);
    std::optional<Bytes> datagram = association->Decrypt(*frame);
    if (!datagram || datagram->empty() || datagram->size() > kLongestDeciphered) return std::nullopt;
    return datagram;
}

ReceiveAssociations::Association* ReceiveAssociations::AssociationFor(const EncipheredFrame& frame) {
    const auto entry = table_.find(frame.association);
    if (entry == table_.end()) return Create(frame);

    // The key itself tells whether it is new. Going by its number, a forged key under the right number would shut
    // out the real one for good.
    Association& association = entry->second;
    if (frame.session_key.empty() || association.Holds(frame.session_key)) return &association;
    std::optional<ImportedKey> key = ImportKey(frame);
    if (!key) return nullptr;
    association.latest = std::move(key);
    return &association;
}

ReceiveAssociations::Association* ReceiveAssociations::Create(const EncipheredFrame& frame) {
    if (frame.session_key.empty() || !keys_.KeyOf(frame.sender)) return nullptr;
    std::optional<ImportedKey> key = ImportKey(frame);
    if (!key) return nullptr;
    trace_.Association(table_.empty() ? "New SA R (first)" : "New SA R");
    MakeRoom(table_);
    Association association{.sender = frame.sender, .first = std::move(*key), .last_use = UptimeSeconds(clock_)};
    return &table_.emplace(frame.association, std::move(association)).first->second;
}

std::optional<ReceiveAssociations::ImportedKey> ReceiveAssociations::ImportKey(const EncipheredFrame& frame) const {
    std::optional<crypto::SessionKey> key = keys_.ImportSessionKey(frame.session_key);
    if (!key || key->Algorithm() != CipherOf(frame.algorithm)) return std::nullopt;
    return ImportedKey{std::move(*key), ToBytes(frame.session_key)};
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
                        CipherName(association.first.cipher), HexText(id));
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
