#include "common/idea.h"

#include "common/md5.h"

namespace quorvane {
namespace {

constexpr size_t kBlockSize = 8;
constexpr size_t kKeyWords = 8;
constexpr size_t kRounds = 8;
constexpr size_t kSubkeysPerRound = 6;
constexpr uint64_t kModulus = 0x10001;

uint16_t Multiply(uint16_t a, uint16_t b) {
    const auto widen = [](uint16_t value) { return value == 0 ? kModulus - 1 : value; };
    return static_cast<uint16_t>(widen(a) * widen(b) % kModulus);
}

uint16_t WordAt(ByteView bytes, size_t index) {
    return bytes[2 * index] | bytes[2 * index + 1] << 8;
}

void TransformBlock(MutableByteView block, const IdeaSchedule& schedule) {
    std::array<uint16_t, 4> x{WordAt(block, 0), WordAt(block, 1), WordAt(block, 2), WordAt(block, 3)};
    const uint16_t* key = schedule.data();
    for (size_t round = 0; round < kRounds; ++round, key += kSubkeysPerRound) {
        const uint16_t a = Multiply(x[0], key[0]);
        const uint16_t b = x[1] + key[1];
        const uint16_t c = x[2] + key[2];
        const uint16_t d = Multiply(x[3], key[3]);
        const uint16_t left = Multiply(a ^ c, key[4]);
        const uint16_t right = Multiply(left + (b ^ d), key[5]);
        const uint16_t sum = left + right;
        x = {uint16_t(a ^ right), uint16_t(c ^ right), uint16_t(b ^ sum), uint16_t(d ^ sum)};
    }
    // The output transform undoes the last round's exchange of the middle words.
    x = {Multiply(x[0], key[0]), uint16_t(x[2] + key[1]), uint16_t(x[1] + key[2]), Multiply(x[3], key[3])};
    for (size_t i = 0; i < kBlockSize; ++i) block[i] = static_cast<uint8_t>(x[i / 2] >> (8 * (i % 2)));
}

}  // namespace

uint16_t inv(uint16_t value) {
    // The modulus is prime, so the inverse is value^65535, an exponent of sixteen 1 bits.
    uint16_t result = 1;
    for (int bit = 0; bit < 16; ++bit) result = Multiply(Multiply(result, result), value);
    return result;
}

IdeaSchedule Build_Encrypt_IDEAkey(const IdeaKey& key) {
    IdeaSchedule schedule{};
    for (size_t i = 0; i < kKeyWords; ++i) schedule[i] = WordAt(key, i);
    // Each group of eight is the one before, rotated left by 25 bits: one word and 9 bits.
    for (size_t i = kKeyWords; i < schedule.size(); ++i) {
        const uint16_t* before = &schedule[i - i % kKeyWords - kKeyWords];
        schedule[i] = static_cast<uint16_t>(before[(i + 1) % kKeyWords] << 9 | before[(i + 2) % kKeyWords] >> 7);
    }
    return schedule;
}

IdeaSchedule Build_Decrypt_IDEAkey(const IdeaSchedule& encryption) {
    IdeaSchedule decryption{};
    for (size_t round = 0; round <= kRounds; ++round) {
        const uint16_t* from = &encryption[kSubkeysPerRound * (kRounds - round)];
        uint16_t* to = &decryption[kSubkeysPerRound * round];
        const bool inner = round != 0 && round != kRounds;
        to[0] = inv(from[0]);
        to[1] = -from[inner ? 2 : 1];
        to[2] = -from[inner ? 1 : 2];
        to[3] = inv(from[3]);
        if (round < kRounds) {
            to[4] = from[-2];
            to[5] = from[-1];
        }
    }
    return decryption;
}

void cipher_idea(MutableByteView buffer, const IdeaSchedule& schedule) {
    for (size_t at = buffer.size() % kBlockSize; at < buffer.size(); at += kBlockSize) {
        TransformBlock(buffer.subspan(at, kBlockSize), schedule);
    }
}

void Common_Encod(ByteView phrase, MutableByteView buffer) {
    cipher_idea(buffer, Build_Encrypt_IDEAkey(Get_Digest(phrase)));
}

void Common_Decod(ByteView phrase, MutableByteView buffer) {
    cipher_idea(buffer, Build_Decrypt_IDEAkey(Build_Encrypt_IDEAkey(Get_Digest(phrase))));
}

}  // namespace quorvane
