#include <sys/resource.h>

#include <csignal>
#include <thread>

#include <gmock/gmock.h>

#include "platform/ini_file.h"
#include "platform/installation.h"
#include "platform/registry.h"
#include "tests/support/scratch.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

TEST(ReplaceFile, KeepsTheOldContentsWhenTheNewDoNotFit) {
    const test::ScratchDir dir;
    ASSERT_TRUE(ReplaceFile(dir / "key", AsBytes("old"), FileAccess::OwnerOnly));
    EXPECT_EQ(fs::status(dir / "key").permissions(), fs::perms::owner_read | fs::perms::owner_write);

    const auto replace_with_no_room = [&] {
        const rlimit tiny{4, 4};
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &tiny);
        _exit(ReplaceFile(dir / "key", AsBytes("much too long")) ? 0 : errno);
    };
    EXPECT_EXIT(replace_with_no_room(), testing::ExitedWithCode(EFBIG), "");
    EXPECT_EQ(AsText(ReadFile(dir / "key").value()), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1) << "no draft is left";
}

TEST(IniFile, ChangesOnlyWhatItIsAskedTo) {
    IniFile ini =
        IniFile::Parse("; note\r\n[One]\r\n Buffer Len = 12 bytes\r\n;Old=1\r\nstray\r\n\r\n[two]\r\nA=1\r\nA=2");
    EXPECT_EQ(ini.Get("ONE", "buffer len "), "12 bytes");
    EXPECT_EQ(ini.GetInt("one", "Buffer Len", 7), 12);
    EXPECT_EQ(ini.GetInt("one", ";Old", 7), 7);
    EXPECT_EQ(ini.Get("Two", "a"), "1");

    EXPECT_TRUE(ini.Set("one", "New", "a=b, c"));
    EXPECT_TRUE(ini.Set("three", "X", ""));
    ini.RemoveSection("TWO");
    EXPECT_TRUE(ini.Set("THREE", "x", "9"));
    EXPECT_EQ(ini.Text(),
              "; note\r\n[One]\r\n Buffer Len = 12 bytes\r\n;Old=1\r\nstray\r\nNew=a=b, c\r\n\r\n[three]\r\nX=9\r\n");
}

TEST(IniFile, RefusesTextThatWouldReadBackAsSomethingElse) {
    IniFile ini;
    EXPECT_FALSE(ini.Set("s", "key", "one\n[other]"));
    EXPECT_FALSE(ini.Set("s\n", "key", "value"));
    for (const char* key : {"", "a=b", ";a", "[a]"}) EXPECT_FALSE(ini.Set("s", key, "value")) << key;
    EXPECT_EQ(ini.Text(), "");
}

TEST(IniFile, TellsAMissingFileFromAnUnreadableOne) {
    const test::ScratchDir dir;
    EXPECT_TRUE(IniFile::Load(dir / "absent"));
    EXPECT_FALSE(IniFile::Load(dir.Path()));
}

TEST(Registry, KeepsTypedValuesInATreeOfKeys) {
    const RegistryKey key(R"(SYSTEM\Services\Tcpip)");
    const MultiString awkward{" a,b ", "", "100%\n[x]"};
    ASSERT_TRUE(key.Set("Bind", awkward) && key.Set("Start", 2U) && key.Set("a=b", "text") &&
                key.Child("Linkage").Create());
    ASSERT_TRUE(RegistryKey(R"(SYSTEM\Services\Tcpip6)").Create());

    EXPECT_EQ(RegistryKey(R"(system\SERVICES\tcpip)").GetMultiString("BIND"), awkward);
    EXPECT_EQ(key.GetDword("Start"), 2U);
    EXPECT_EQ(key.GetString("a=b"), "text");
    EXPECT_EQ(key.GetString("Start"), std::nullopt);
    EXPECT_THAT(RegistryKey(R"(SYSTEM\Services)").SubKeys(), ElementsAre("Tcpip", "Tcpip6"));

    EXPECT_FALSE(RegistryKey(R"(SYSTEM\Services)").Child("").Remove());
    EXPECT_TRUE(key.Remove());
    EXPECT_FALSE(key.Child("Linkage").Exists());
    EXPECT_THAT(RegistryKey(R"(SYSTEM\Services)").SubKeys(), ElementsAre("Tcpip6"));
}

TEST(Registry, LosesNoConcurrentChange) {
    const RegistryKey key("Shared");
    {
        std::vector<std::jthread> writers;
        for (uint32_t i = 0; i < 16; ++i)
            writers.emplace_back([&key, i] { EXPECT_TRUE(key.Set(std::to_string(i), i)); });
    }
    EXPECT_EQ(key.Values().size(), 16U);
}

}  // namespace
}  // namespace quorvane
