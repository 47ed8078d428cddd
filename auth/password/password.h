#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/md5.h"
#include "platform/shared_library.h"

// One-time passwords are positions in a chain of digests. Position 1 is MD5(text); each further one is the one
// before, hashed from an all-zero MD5 state.
//
// With `start` 0, `buffer` holds a text with its NUL and gets position `count`. Otherwise it holds the 16 bytes of
// position `start` and is moved on to position `count`, by one step at least. It must have room for 16 bytes.
QUORVANE_EXPORT void GenerateMD5Password(int start, unsigned count, char* buffer);

// Reserved for a second method, which computes nothing.
QUORVANE_EXPORT int GenerateDigipassPassword(uint32_t, uint32_t);

namespace quorvane {

using PasswordGenerator = decltype(GenerateMD5Password);

// The password at `position` of a user's chain.
inline Md5Digest PasswordAt(PasswordGenerator& generate, std::string_view challenge, std::string_view phrase,
                            unsigned position) {
    Md5Digest password{};
    std::string buffer(challenge.size() + phrase.size() + password.size(), '\0');
    std::ranges::copy(phrase, std::ranges::copy(challenge, buffer.begin()).out);
    generate(0, position, buffer.data());
    std::copy_n(buffer.begin(), password.size(), password.begin());
    explicit_bzero(buffer.data(), buffer.size());
    return password;
}

// The password one position further on.
inline Md5Digest NextPassword(PasswordGenerator& generate, Md5Digest password) {
    generate(1, 2, reinterpret_cast<char*>(password.data()));
    return password;
}

}  // namespace quorvane
