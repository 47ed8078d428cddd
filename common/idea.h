#pragma once

#include <array>
#include <cstdint>

#include "platform/bytes.h"

// The IDEA block cipher as Quorvane's peers speak it: keys and blocks are read as little-endian words.
namespace quorvane {

using IdeaKey = std::array<uint8_t, 16>;
using IdeaSchedule = std::array<uint16_t, 52>;

IdeaSchedule Build_Encrypt_IDEAkey(const IdeaKey& key);
IdeaSchedule Build_Decrypt_IDEAkey(const IdeaSchedule& encryption);

// The inverse under multiplication modulo 65537, where 0 stands for 65536.
uint16_t inv(uint16_t value);

// Transforms each block by itself, in place; the schedule decides the direction. The first size mod 8 bytes stay
// as they are.
void cipher_idea(MutableByteView buffer, const IdeaSchedule& schedule);

// The same under the key MD5(phrase).
void Common_Encod(ByteView phrase, MutableByteView buffer);
void Common_Decod(ByteView phrase, MutableByteView buffer);

}  // namespace quorvane
