#include "agent/vpn/send_associations.h"

#include "agent/core/debug_text.h"
#include "common/md5.h"
#include "platform/address.h"
#include "protocol/hex_text.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {
namespace {

constexpr size_t kIpProtocolOffset = 9;
constexpr size_t kIpChecksumSize = 2;

// The key goes with the first messages, since any may be lost, and now and then for a partner that has restarted.
bool CarriesKey(uint32_t message_number) {
    constexpr uint32_t kPeriod = 8;
    return message_number < kPeriod || message_number % kPeriod == kPeriod - 1;
}

}  // namespace

std::optional<SendAssociations::Selector> SendAssociations::SelectorOf(const DivertedDatagram& diverted) {
    const auto& [encryption, source_port, destination_port] = diverted.descriptor;
    Selector selector{source_port, destination_port, encryption.algorithm};
    ByteReader header(diverted.datagram);
    header.Skip(kIpProtocolOffset);
    selector.protocol = header.U8();
    header.Skip(kIpChecksumSize);
    selector.source = header.BigU32();
    selector.destination = header.BigU32();
    return IfWhole(header, selector);
}

std::optional<Bytes> SendAssociations::Encipher(const DivertedDatagram& diverted) {
    const std::optional<Selector> selector = SelectorOf(diverted);
    if (!selector || diverted.datagram.size() > kMaxVpnDatagram) return std::nullopt;
    const std::lock_guard lock(mutex_);
    Association* association = AssociationFor(*selector, diverted.descriptor.encryption);
    const std::optional<Bytes> enciphered = association ? association->key.Encrypt(diverted.datagram) : std::nullopt;
    if (!enciphered) return std::nullopt;

    association->last_use = UptimeSeconds(clock_);
    const bool with_key = CarriesKey(++association->messages);
    return EncodeEncipheredFrame({.association = association->id,
                                  .key_number = association->key_number,
                                  .sender = keys_.OwnAddress(),
                                  .algorithm = selector->algorithm,
                                  .session_key = with_key ? association->exported_key : ByteView(),
                                  .datagram = *enciphered});
}

SendAssociations::Association* SendAssociations::AssociationFor(const Selector& selector, const RuleEncryption& rule) {
    if (const auto entry = table_.find(selector); entry != table_.end()) {
        // A new strategy may send the same flow to another partner.
        if (entry->second.partner == rule.partner && FollowPartnerKey(entry->second)) return &entry->second;
        Delete(entry);
    }
    return Create(selector, rule);
}

SendAssociations::Association* SendAssociations::Create(const Selector& selector, const RuleEncryption& rule) {
    const std::optional<crypto::Cipher> cipher = CipherOf(rule.algorithm);
    if (!cipher || !keys_.KeyOf(rule.partner)) return nullptr;
    std::optional<crypto::SessionKey> key = crypto::SessionKey::Generate(*cipher);
    if (!key) return nullptr;

    const auto created = static_cast<uint32_t>(clock_.Now());
    Association association{.id = Get_Digest(ByteWriter().U32(++made_).U32(keys_.OwnAddress()).U32(created).View()),
                            .key_number = created,
                            .partner = rule.partner,
                            .key = std::move(*key),
                            .end = UptimeSeconds(clock_) + std::chrono::minutes(rule.lifetime),
                            .last_use = UptimeSeconds(clock_)};
    if (!FollowPartnerKey(association)) return nullptr;
    trace_.Association("New S A S: P:%s S:%s D:%s", hostadtoa(rule.partner), hostadtoa(selector.source),
                       hostadtoa(selector.destination));
    MakeRoom(table_);
    return &table_.emplace(selector, std::move(association)).first->second;
}

// Exports the session key again when the partner has a new public key. While a reloaded list waits for that key,
// the last export serves.
bool SendAssociations::FollowPartnerKey(Association& association) const {
    const std::optional<crypto::PublicKey> key = keys_.KeyOf(association.partner);
    if (key && key != association.exported_for) {
        association.exported_key = key->ExportSessionKey(association.key).value_or(Bytes());
        association.exported_for = key;
    }
    return !association.exported_key.empty();
}

SendAssociations::Table::iterator SendAssociations::Delete(Table::iterator entry) {
    trace_.Association("SA send    deleted for partner %s", hostadtoa(entry->second.partner));
    return table_.erase(entry);
}

void SendAssociations::AuditIfDue() {
    if (!audit_.Strikes()) return;
    const std::lock_guard lock(mutex_);
    const Seconds now = UptimeSeconds(clock_);
    trace_.Association("Audit for send:");
    TraceAll("Bef Aud.");
    for (auto entry = table_.begin(); entry != table_.end();) {
        const bool over = now > entry->second.end || now - entry->second.last_use > kLongestIdleTime;
        entry = over ? Delete(entry) : std::next(entry);
    }
    TraceAll("Aft Aud.");
}

std::string SendAssociations::Describe(const char* label, const Table::value_type& entry) {
    const auto& [selector, association] = entry;
    return fmt::sprintf("SND %s P:%s S:%s D:%s %s %s", label, hostadtoa(association.partner),
                        hostadtoa(selector.source), hostadtoa(selector.destination), CipherName(association.key),
                        HexText(association.id));
}

void SendAssociations::TraceAll(const char* label) const {
    if (!trace_.associations) return;
    for (const auto& entry : table_) PrintInfo(Describe(label, entry));
}

void SendAssociations::Show() const {
    const std::lock_guard lock(mutex_);
    ShowLine(" The listing of the all send security assocoations:");
    for (const auto& entry : table_) ShowLine("%s", Describe("", entry));
}

}  // namespace quorvane::agent
