#pragma once

#include <openssl/types.h>

namespace quorvane::crypto {

// OpenSSL with its default and legacy algorithms, in a library context of our own, so that the machine's
// configuration neither changes it nor is changed by it. It lasts as long as the process.
struct Provider {
    OSSL_LIB_CTX* context = nullptr;
    EVP_CIPHER* rc2 = nullptr;  // CBC
    EVP_CIPHER* rc4 = nullptr;
};

// Null on a machine where RC2 and RC4 do not load.
const Provider* LoadProvider();

}  // namespace quorvane::crypto
