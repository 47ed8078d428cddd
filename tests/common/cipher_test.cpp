#include <fmt/format.h>
#include <gmock/gmock.h>

#include "common/idea.h"
#include "common/md5.h"

namespace quorvane {
namespace {

TEST(Md5, GivesTheValuesOfRfc1321) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) {
        EXPECT_EQ(fmt::format("{:02x}", fmt::join(Get_Digest(AsBytes(text)), "")), digest);
    }
}

TEST(Idea, GivesThePublishedValueInLittleEndianWords) {
    const IdeaSchedule schedule = Build_Encrypt_IDEAkey({1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0});
    const Bytes plain{0xAA, 0xBB, 0, 0, 1, 0, 2, 0, 3, 0};
    Bytes buffer = plain;
    cipher_idea(buffer, schedule);
    EXPECT_THAT(buffer, testing::ElementsAre(0xAA, 0xBB, 0xFB, 0x11, 0x2B, 0xED, 0x98, 0x01, 0xE5, 0x6D));
    cipher_idea(buffer, Build_Decrypt_IDEAkey(schedule));
    EXPECT_EQ(buffer, plain);
}

TEST(Idea, InvertsEverySubkey) {
    EXPECT_EQ(inv(0), 0);
    for (uint64_t value = 1; value <= UINT16_MAX; ++value) ASSERT_EQ(value * inv(value) % 65537, 1U) << value;
}

}  // namespace
}  // namespace quorvane
