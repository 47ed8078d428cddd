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

void ReceiveAssociations::SetTunnelNetworks(TunnelNetworks networks) {
    const std::lock_guard lock(mutex_);
    networks_ = std::move(networks);
}

// A recorded message may come from anywhere, and without an integrity check its datagram's addresses can be changed:
// only the partner's own address sends, and only from the networks of its tunnels.
std::optional<Bytes> ReceiveAssociations::Decipher(ByteView message, uint32_t sender) {
    const std::optional<EncipheredFrame> frame = DecodeEncipheredFrame(message);
    if (!frame || !CipherOf(frame->algorithm) || frame->sender != sender) return std::nullopt;
    const std::lock_guard lock(mutex_);
    Association* association = AssociationFor(*frame);
    if (association == nullptr || association->sender != sender) return std::nullopt;

    association->last_use = UptimeSeconds(clock_);
    std::optional<Bytes> datagram = association->Decrypt(*frame);
    if (!datagram || datagram->empty() || datagram->size() > kLongestDeciphered) return std::nullopt;
    if (!IsFromTunnel(*datagram, sender)) return std::nullopt;
    return datagram;
}

// Rules have no direction: either end of a tunnel may be the partner's.
bool ReceiveAssociations::IsFromTunnel(ByteView datagram, uint32_t partner) {
    constexpr size_t kSourceOffset = 12;
    ByteReader header(datagram);
    header.Skip(kSourceOffset);
    const uint32_t source = header.BigU32(), destination = header.BigU32();
    const auto fits = [&](const TunnelEnds& ends) {
        return (ends.one.Contains(source) && ends.other.Contains(destination)) ||
               (ends.other.Contains(source) && ends.one.Contains(destination));
    };
    const auto tunnels = networks_.find(partner);
    if (header.Ok() && tunnels != networks_.end() && std::ranges::any_of(tunnels->second, fits)) return true;
    ++foreign_sources_;
    PrintDebug(Facility::Vpn, fmt::format("Datagram from {} out of partner {} dropped for its source ({} so far)",
                                          hostadtoa(source), hostadtoa(partner), foreign_sources_));
    return false;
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
