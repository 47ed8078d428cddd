#pragma once

#include <array>
#include <cstdint>

#include "platform/bytes.h"

// The MD5 message digest of RFC 1321. It is our own module because the password chain hashes on from a wiped
// context, which no library allows.
namespace quorvane {

using Md5Digest = std::array<uint8_t, 16>;

struct Md5Context {
    std::array<uint32_t, 4> state{};
    uint64_t bit_count = 0;
    std::array<uint8_t, 64> buffer{};
};

void MD5Init(Md5Context& context);
void MD5Update(Md5Context& context, ByteView data);

// Leaves the context all zero.
Md5Digest MD5Final(Md5Context& context);

Md5Digest Get_Digest(ByteView data);

}  // namespace quorvane
