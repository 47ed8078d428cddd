#pragma once

#include <memory>
#include <optional>

#include <openssl/types.h>

#include "platform/bytes.h"
#include "platform/crypto/session_key.h"

// The RSA keys under which session keys travel. Copies share one key, and any thread may use it.
namespace quorvane::crypto {

class PublicKey {
public:
    // From a PUBLICKEYBLOB of 512 to 2048 bits.
    static std::optional<PublicKey> Import(ByteView blob);

    // A SIMPLEBLOB, which only the owner of this key can open.
    std::optional<Bytes> ExportSessionKey(const SessionKey& key) const;

    // Whether both come from the same import.
    bool operator==(const PublicKey&) const = default;

private:
    explicit PublicKey(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}

    std::shared_ptr<EVP_PKEY> key_;
};

class KeyPair {
public:
    // 512 bits.
    static std::optional<KeyPair> Generate();

    const Bytes& PublicKeyBlob() const { return blob_; }

    // None also for a SIMPLEBLOB that was made for another pair.
    std::optional<SessionKey> ImportSessionKey(ByteView blob) const;

private:
    KeyPair(std::shared_ptr<EVP_PKEY> key, Bytes blob) : key_(std::move(key)), blob_(std::move(blob)) {}

    std::shared_ptr<EVP_PKEY> key_;
    Bytes blob_;
};

}  // namespace quorvane::crypto
