#include "common/md5.h"

#include <bit>
#include <cstring>

namespace quorvane {
namespace {

constexpr size_t kBlockSize = 64;
constexpr size_t kLengthOffset = 56;  // where the last block holds the bit count
constexpr uint8_t kFirstPadding = 0x80;

// The whole part of 2^32 * |sin(step + 1)|.
constexpr uint32_t kSines[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

struct Round {
    uint32_t (*mix)(uint32_t, uint32_t, uint32_t);
    unsigned first_word;
    unsigned word_stride;
    int rotations[4];
};

constexpr Round kRounds[] = {
    {[](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }, 0, 1, {7, 12, 17, 22}},
    {[](uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }, 1, 5, {5, 9, 14, 20}},
    {[](uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }, 5, 3, {4, 11, 16, 23}},
    {[](uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }, 0, 7, {6, 10, 15, 21}},
};

uint32_t Decode(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
}

void Encode(uint64_t value, MutableByteView bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

void MD5Transform(std::array<uint32_t, 4>& state, const std::array<uint8_t, kBlockSize>& block) {
    auto [a, b, c, d] = state;
    for (unsigned step = 0; step < std::size(kSines); ++step) {
        const Round& round = kRounds[step / 16];
        const uint32_t word = Decode(&block[4 * ((round.first_word + round.word_stride * step) % 16)]);
        const uint32_t next = b + std::rotl(a + round.mix(b, c, d) + word + kSines[step], round.rotations[step % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d};
}

size_t Buffered(const Md5Context& context) {
    return context.bit_count / 8 % kBlockSize;
}

void Absorb(Md5Context& context, uint8_t byte) {
    context.buffer[Buffered(context)] = byte;
    context.bit_count += 8;
    if (Buffered(context) == 0) MD5Transform(context.state, context.buffer);
}

}  // namespace

void MD5Init(Md5Context& context) {
    context = {.state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}};
}

void MD5Update(Md5Context& context, ByteView data) {
    for (const uint8_t byte : data) Absorb(context, byte);
}

Md5Digest MD5Final(Md5Context& context) {
    std::array<uint8_t, kBlockSize - kLengthOffset> length{};
    Encode(context.bit_count, length);
    Absorb(context, kFirstPadding);
    while (Buffered(context) != kLengthOffset) Absorb(context, 0);
    MD5Update(context, length);

    Md5Digest digest{};
    for (size_t i = 0; i < context.state.size(); ++i) Encode(context.state[i], std::span(digest).subspan(4 * i, 4));
    explicit_bzero(&context, sizeof context);
    return digest;
}

Md5Digest Get_Digest(ByteView data) {
    Md5Context context;
    MD5Init(context);
    MD5Update(context, data);
    return MD5Final(context);
}

}  // namespace quorvane
