#pragma once

#include <array>
#include <optional>

#include <openssl/evp.h>

#include "platform/bytes.h"
#include "platform/crypto/owned.h"

namespace quorvane::crypto {

enum class Cipher { Rc2, Rc4 };

using KeySecret = std::array<uint8_t, 5>;
using InitVector = std::array<uint8_t, 8>;

// A 40-bit key for RC2 in CBC mode with PKCS #5 padding, or for RC4. Every call is a whole message that starts from
// the bare key, so messages may be lost or overtake each other. One thread at a time may use it.
class SessionKey {
public:
    static std::optional<SessionKey> Generate(Cipher cipher);
    static std::optional<SessionKey> FromSecret(Cipher cipher, const KeySecret& secret);
    static std::optional<SessionKey> Derive(Cipher cipher, const std::array<uint8_t, 16>& digest);

    // RC4 has no use for the vector.
    std::optional<Bytes> Encrypt(ByteView plain, const InitVector& vector = {});
    std::optional<Bytes> Decrypt(ByteView enciphered, const InitVector& vector = {});

    Cipher Algorithm() const { return cipher_; }
    const KeySecret& Secret() const { return secret_; }

private:
    using Context = Owned<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;
    enum class Direction { Decrypt = 0, Encrypt = 1 };

    SessionKey(Cipher cipher, const KeySecret& secret, Context context)
        : cipher_(cipher), secret_(secret), context_(std::move(context)) {}

    std::optional<Bytes> Transform(Direction direction, ByteView input, const InitVector& vector);

    Cipher cipher_;
    KeySecret secret_;
    Context context_;
};

}  // namespace quorvane::crypto
