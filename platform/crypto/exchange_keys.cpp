#include "platform/crypto/exchange_keys.h"

#include <endian.h>

#include <algorithm>
#include <cstring>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include "platform/crypto/provider.h"

namespace quorvane::crypto {
namespace {

using Number = Owned<BIGNUM, BN_free>;
using Operation = Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;

constexpr uint32_t kOwnBits = 512;
constexpr uint32_t kFewestBits = 512;
constexpr uint32_t kMostBits = 2048;
constexpr uint32_t kExponent = 65537;

// A blob is a few words and then one long number, all little-endian.
constexpr uint32_t kPublicKeyBlob = 0x0206;  // type 6, version 2
constexpr uint32_t kSimpleBlob = 0x0201;     // type 1, version 2
constexpr uint32_t kRsaKeyExchange = 0xA400;
constexpr uint32_t kRsaPublicMark = 0x31415352;  // "RSA1"
constexpr uint32_t kRc2 = 0x6602;
constexpr uint32_t kRc4 = 0x6801;

Bytes MakeBlob(std::initializer_list<uint32_t> words, ByteView number) {
    Bytes blob;
    for (const uint32_t word : words) {
        for (int shift = 0; shift < 32; shift += 8) blob.push_back(static_cast<uint8_t>(word >> shift));
    }
    blob.insert(blob.end(), number.begin(), number.end());
    return blob;
}

// Leaves the number in `blob`. One that is too short gives zeros, which begin no blob.
template <size_t N>
std::array<uint32_t, N> TakeWords(ByteView& blob) {
    std::array<uint32_t, N> words{};
    if (blob.size() < sizeof words) return words;
    std::memcpy(words.data(), blob.data(), sizeof words);
    blob = blob.subspan(sizeof words);
    for (uint32_t& word : words) word = le32toh(word);
    return words;
}

std::shared_ptr<EVP_PKEY> Shared(EVP_PKEY* key) {
    return {key, EVP_PKEY_free};
}

std::shared_ptr<EVP_PKEY> MakePublicKey(const BIGNUM* modulus, uint32_t exponent) {
    const Provider* provider = LoadProvider();
    const Owned<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free> builder(OSSL_PARAM_BLD_new());
    if (provider == nullptr || !builder || OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, modulus) != 1 ||
        OSSL_PARAM_BLD_push_uint32(builder.get(), OSSL_PKEY_PARAM_RSA_E, exponent) != 1) {
        return nullptr;
    }
    const Owned<OSSL_PARAM, OSSL_PARAM_free> numbers(OSSL_PARAM_BLD_to_param(builder.get()));
    const Operation operation(EVP_PKEY_CTX_new_from_name(provider->context, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!numbers || !operation || EVP_PKEY_fromdata_init(operation.get()) != 1 ||
        EVP_PKEY_fromdata(operation.get(), &key, EVP_PKEY_PUBLIC_KEY, numbers.get()) != 1) {
        return nullptr;
    }
    return Shared(key);
}

// Encrypts or decrypts, with PKCS #1 v1.5 padding.
std::optional<Bytes> ApplyRsa(EVP_PKEY* key, decltype(EVP_PKEY_encrypt_init_ex)* begin,
                              decltype(EVP_PKEY_encrypt)* apply, ByteView input) {
    // From 3.2 on OpenSSL would answer a wrong key with random bytes, and the other pair would never be tried.
    unsigned off = 0;
    const OSSL_PARAM settings[] = {OSSL_PARAM_uint("implicit-rejection", &off), OSSL_PARAM_END};
    const Operation operation(EVP_PKEY_CTX_new_from_pkey(LoadProvider()->context, key, nullptr));
    Bytes output(EVP_PKEY_get_size(key));
    size_t size = output.size();
    if (!operation || begin(operation.get(), settings) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(operation.get(), RSA_PKCS1_PADDING) != 1 ||
        apply(operation.get(), output.data(), &size, input.data(), input.size()) != 1) {
        return std::nullopt;
    }
    output.resize(size);
    return output;
}

}  // namespace

std::optional<PublicKey> PublicKey::Import(ByteView blob) {
    const auto [kind, algorithm, mark, bits, exponent] = TakeWords<5>(blob);
    if (kind != kPublicKeyBlob || algorithm != kRsaKeyExchange || mark != kRsaPublicMark) return std::nullopt;
    if (bits < kFewestBits || bits > kMostBits || blob.size() * 8 != bits) return std::nullopt;
    // Under the exponent 1 a session key would travel in the clear.
    if (exponent == 1 || exponent % 2 == 0) return std::nullopt;

    const Number modulus(BN_lebin2bn(blob.data(), static_cast<int>(blob.size()), nullptr));
    if (!modulus || !BN_is_odd(modulus.get()) || blob.back() == 0) return std::nullopt;
    const std::shared_ptr<EVP_PKEY> key = MakePublicKey(modulus.get(), exponent);
    return key ? std::optional(PublicKey(key)) : std::nullopt;
}

std::optional<Bytes> PublicKey::ExportSessionKey(const SessionKey& key) const {
    std::optional<Bytes> number = ApplyRsa(key_.get(), EVP_PKEY_encrypt_init_ex, EVP_PKEY_encrypt, key.Secret());
    if (!number) return std::nullopt;
    std::ranges::reverse(*number);
    return MakeBlob({kSimpleBlob, key.Algorithm() == Cipher::Rc2 ? kRc2 : kRc4, kRsaKeyExchange}, *number);
}

std::optional<KeyPair> KeyPair::Generate() {
    const Provider* provider = LoadProvider();
    if (provider == nullptr) return std::nullopt;
    const std::shared_ptr<EVP_PKEY> key =
        Shared(EVP_PKEY_Q_keygen(provider->context, nullptr, "RSA", size_t{kOwnBits}));
    BIGNUM* read = nullptr;
    if (!key || EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_N, &read) != 1) return std::nullopt;
    const Number modulus(read);
    std::array<uint8_t, kOwnBits / 8> number;
    if (BN_bn2lebinpad(modulus.get(), number.data(), number.size()) < 0) return std::nullopt;
    return KeyPair(key, MakeBlob({kPublicKeyBlob, kRsaKeyExchange, kRsaPublicMark, kOwnBits, kExponent}, number));
}

std::optional<SessionKey> KeyPair::ImportSessionKey(ByteView blob) const {
    const auto [kind, cipher, algorithm] = TakeWords<3>(blob);
    if (kind != kSimpleBlob || (cipher != kRc2 && cipher != kRc4) || algorithm != kRsaKeyExchange) return std::nullopt;
    if (blob.size() * 8 != kOwnBits) return std::nullopt;

    const std::optional<Bytes> opened =
        ApplyRsa(key_.get(), EVP_PKEY_decrypt_init_ex, EVP_PKEY_decrypt, Bytes(blob.rbegin(), blob.rend()));
    KeySecret secret;
    if (!opened || opened->size() != secret.size()) return std::nullopt;
    std::ranges::copy(*opened, secret.begin());
    return SessionKey::FromSecret(cipher == kRc2 ? Cipher::Rc2 : Cipher::Rc4, secret);
}

}  // namespace quorvane::crypto
