#include "common/trace.h"

#include <gmock/gmock.h>

#include "common/install_directory.h"
#include "common/locks.h"

namespace quorvane {
namespace {

TEST(Trace, PrintsEnabledCategoriesAndWipesAStatusLine) {
    ScopedHandle lock;
    ASSERT_TRUE(CreateGreenMutex("print", lock.Out()));
    testing::internal::CaptureStdout();
    PrintInfo("without a lock");
    SetPrintLock(lock.Get());
    SetDebugMask(MaskOf(Facility::Nat));
    PrintInfo("busy\r");
    PrintDebug(Facility::Firewall, "off");
    PrintDebug(34, "beyond the mask");
    PrintDebug(Facility::Nat, "100%s");
    SetPrintLock(kNoHandle);
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::MatchesRegex("[0-9:]{8} busy\r {13}\r[0-9:]{8} NAT 100%s\n"));
}

TEST(Trace, RemoteModeKeepsWhatFitsIntoOneMessage) {
    std::string reply;
    ASSERT_TRUE(SwitchOnRemoteMode(reply));
    PrintDebug(kRemoteCategory, std::string(4000, 'a'));
    PrintDebug(kRemoteCategory, std::string(27, 'b'));
    PrintDebug(kRemoteCategory, std::string(26, 'c'));
    CancelRemoteMode();
    EXPECT_EQ(reply.size(), 4046U);
    EXPECT_THAT(reply, testing::EndsWith("cc\n"));
}

TEST(InstallDirectory, ComesFromTheRegistry) {
    ASSERT_TRUE(RegistryKey(R"(SOFTWARE\Kelmorin\Quorvane\2.20)").Set("InstallPath", "/q/"));
    EXPECT_EQ(MakeFullFileName("A.ini"), "/q/A.ini");
    EXPECT_EQ(MakeFullFileName(std::string(509, 'n')), std::nullopt);
    EXPECT_EQ(GetRegisteredDriverConfig(), std::nullopt);
}

TEST(Facilities, PullInWhatTheyRestOn) {
    EXPECT_EQ(GetScaleOfAgentsResources(0x18), 0x1AU);
    EXPECT_EQ(GetScaleOfDriverResources(0xFFFFFFD1), 0x02U);
}

}  // namespace
}  // namespace quorvane
