#include <sched.h>
#include <sys/mount.h>

#include <fstream>

#include "platform/files.h"
#include "tests/e2e/firewall/commanded_site.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;

// The gateway's files on a small disk of their own, which the test fills up.
class FullDisk : public CommandedSite {
protected:
    // Mounts made now stay in this test's own view of the file system, and vanish with it.
    static void SetUpTestSuite() {
        ASSERT_EQ(unshare(CLONE_NEWNS), 0) << "a mount namespace needs root";
        ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    }

    void SetUp() override {
        Prepare();
        const fs::path program = quorvane->Root() / "program";
        const fs::path aside = quorvane->Root() / "aside";
        fs::rename(program, aside);
        fs::create_directory(program);
        ASSERT_EQ(mount("quorvane-test", program.c_str(), "tmpfs", 0, "size=2m,mode=0755"), 0);
        fs::copy(aside, program, fs::copy_options::copy_symlinks | fs::copy_options::recursive);
        Start();
        Install({Outwards(kWeb.port)});
    }

    // Writes until nothing more fits.
    void Fill() {
        std::ofstream filler(quorvane->File("filler"), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
    }

    std::map<std::string, Bytes> SavedFiles() {
        std::map<std::string, Bytes> files;
        for (const auto& entry : fs::directory_iterator(quorvane->Root() / "program")) {
            if (entry.is_regular_file() && !entry.is_symlink() && entry.path().extension() != ".log" &&
                entry.path().filename() != "filler")
                files[entry.path().filename()] = ReadFile(entry.path()).value_or(Bytes{});
        }
        return files;
    }

    const EchoServer telnet{outside, 23};
};

TEST_F(FullDisk, AnInstallationThatCannotBeSavedFailsAndChangesNothing) {
    const std::map<std::string, Bytes> before = SavedFiles();
    ASSERT_THAT(before, Contains(testing::Key("MXFilt.flc")));
    Fill();

    EXPECT_FALSE(Installs({Outwards(23)}));
    EXPECT_TRUE(TcpEchoes(inside, kWeb));
    EXPECT_TRUE(TcpIsDropped(inside, {kOutside, 23}));
    EXPECT_EQ(SavedFiles(), before);

    // With room again, the same installation succeeds and outlives a crash.
    fs::remove(quorvane->File("filler"));
    EXPECT_TRUE(Installs({Outwards(23)}));
    RestartAgent();
    EXPECT_TRUE(TcpEchoes(inside, {kOutside, 23}));
    EXPECT_TRUE(TcpIsDropped(inside, kWeb));
}

// A temporary rule is answered as added only once it is saved.
TEST_F(FullDisk, ATemporaryRuleThatCannotBeSavedIsAnsweredSoAndOneWithRoomOutlivesACrash) {
    const auto drop = [](uint32_t host) {
        return EncodeTempRuleMessage({.source = RuleAddresses::Host(host), .action = kActionIgnore}, 60);
    };
    Fill();
    EXPECT_EQ(commander->Ask(Request::LoadTempRules, drop(kInside)).code, Reply::SaveError);
    AwaitEvent(LogId::ConfigSaveError);

    fs::remove(quorvane->File("filler"));
    EXPECT_EQ(commander->Ask(Request::LoadTempRules, drop(kSecondInside)).code, Reply::Ok);
    RestartAgent();
    EXPECT_TRUE(TcpIsDropped(inside, kWeb));
    EXPECT_TRUE(TcpIsDropped(inside, kWeb, {kSecondInside}));
}

}  // namespace
}  // namespace quorvane::test
