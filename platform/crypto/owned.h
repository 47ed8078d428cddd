#pragma once

#include <memory>

namespace quorvane::crypto {

template <auto Free>
struct Releaser {
    void operator()(auto* object) const { Free(object); }
};

// An OpenSSL object, with the function that frees it: `Owned<BIGNUM, BN_free>`.
template <typename Object, auto Free>
using Owned = std::unique_ptr<Object, Releaser<Free>>;

}  // namespace quorvane::crypto
