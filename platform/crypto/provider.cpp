#include "platform/crypto/provider.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

namespace quorvane::crypto {
namespace {

Provider Load() {
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    if (context == nullptr || OSSL_PROVIDER_load(context, "default") == nullptr ||
        OSSL_PROVIDER_load(context, "legacy") == nullptr) {
        return {context};
    }
    return {context, EVP_CIPHER_fetch(context, "RC2-CBC", nullptr), EVP_CIPHER_fetch(context, "RC4", nullptr)};
}

}  // namespace

const Provider* LoadProvider() {
    static const Provider provider = Load();
    return provider.rc2 != nullptr && provider.rc4 != nullptr ? &provider : nullptr;
}

}  // namespace quorvane::crypto
