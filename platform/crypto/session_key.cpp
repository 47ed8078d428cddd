#include "platform/crypto/session_key.h"

#include <algorithm>

#include <openssl/core_names.h>
#include <openssl/rand.h>

#include "platform/crypto/provider.h"

namespace quorvane::crypto {
namespace {

constexpr size_t kCipherKeySize = 16;  // the secret, and zeros
constexpr size_t kLongestPadding = 8;
constexpr size_t kRc2EffectiveBits = 40;

}  // namespace

std::optional<SessionKey> SessionKey::Generate(Cipher cipher) {
    const Provider* provider = LoadProvider();
    KeySecret secret;
    if (provider == nullptr || RAND_priv_bytes_ex(provider->context, secret.data(), secret.size(), 0) != 1) return {};
    return FromSecret(cipher, secret);
}

std::optional<SessionKey> SessionKey::FromSecret(Cipher cipher, const KeySecret& secret) {
    const Provider* provider = LoadProvider();
    Context context(EVP_CIPHER_CTX_new());
    if (provider == nullptr || !context) return {};

    size_t effective_bits = kRc2EffectiveBits;
    const OSSL_PARAM rc2_settings[] = {OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_RC2_KEYBITS, &effective_bits),
                                       OSSL_PARAM_END};
    const bool rc2 = cipher == Cipher::Rc2;
    if (EVP_EncryptInit_ex2(context.get(), rc2 ? provider->rc2 : provider->rc4, nullptr, nullptr,
                            rc2 ? rc2_settings : nullptr) != 1) {
        return {};
    }
    return SessionKey(cipher, secret, std::move(context));
}

std::optional<SessionKey> SessionKey::Derive(Cipher cipher, const std::array<uint8_t, 16>& digest) {
    KeySecret secret;
    std::copy_n(digest.begin(), secret.size(), secret.begin());
    return FromSecret(cipher, secret);
}

std::optional<Bytes> SessionKey::Encrypt(ByteView plain, const InitVector& vector) {
    return Transform(Direction::Encrypt, plain, vector);
}

std::optional<Bytes> SessionKey::Decrypt(ByteView enciphered, const InitVector& vector) {
    return Transform(Direction::Decrypt, enciphered, vector);
}

std::optional<Bytes> SessionKey::Transform(Direction direction, ByteView input, const InitVector& vector) {
    std::array<uint8_t, kCipherKeySize> key{};
    std::ranges::copy(secret_, key.begin());
    Bytes output(input.size() + kLongestPadding);
    int body = 0;
    int tail = 0;
    if (EVP_CipherInit_ex2(context_.get(), nullptr, key.data(), cipher_ == Cipher::Rc2 ? vector.data() : nullptr,
                           static_cast<int>(direction), nullptr) != 1 ||
        EVP_CipherUpdate(context_.get(), output.data(), &body, input.data(), static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(context_.get(), output.data() + body, &tail) != 1) {
        return std::nullopt;
    }
    output.resize(body + tail);
    return output;
}

}  // namespace quorvane::crypto
