#include "utils/report/report.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "common/install_directory.h"
#include "common/system_keys.h"
#include "platform/files.h"
#include "platform/installation.h"
#include "tests/support/gui/fixture.h"
#include "utils/report/registry_dump.h"
#include "utils/report/ui/report_dialog.h"

namespace quorvane::test {
namespace {

using testing::HasSubstr;

using Telvar = GuiTest;

TEST_F(Telvar, StaysOpenUntilItHasWrittenTheReport) {
    const std::filesystem::path install = InstallRoot() / "elsewhere";
    ASSERT_TRUE(ProductKey().Set(kInstallPathValue, install.string()));
    report::ReportDialog dialog;
    Show(dialog);
    Type(dialog, "Your comments or message", "link drops");
    Screenshot(dialog, "telvar");
    Click(dialog, "OK");
    EXPECT_THAT(messages_.Take(), testing::ElementsAre(HasSubstr("Error 2 open file REPORT.TXT.")));

    std::filesystem::create_directory(install);
    Click(dialog, "OK");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(AsText(ReadFile(install / "REPORT.TXT").value()),
              "----  Start of user's report  ----\nlink drops\n-----  End of User's report  -----\n"
              "The Quorvane version is 2.20\n---------  Start Quorvane files information ------\n"
              "Can't get file information: " +
                  (install / "QUORVANE").string() +
                  "\n---------  End Quorvane files information ------\nTcpIp protocol probably not installed\n");
}

// Cards 1 and 2 have TCP/IP addresses, card 3 none.
TEST_F(Telvar, ABindingListsEveryCardWhoseServiceNameItContains) {
    const std::filesystem::path install = InstallRoot() / "program";
    std::filesystem::create_directories(install);
    ASSERT_TRUE(ProductKey().Set(kInstallPathValue, install.string()));
    ASSERT_TRUE(LinkageKey("Tcpip").Set("Bind", MultiString{R"(\Device\eth2eth1)", R"(\Device\eth3)"}));
    for (int card = 1; card <= 3; ++card) {
        const std::string service = fmt::format("eth{}", card);
        const RegistryKey entry = NetworkCardsKey().Child(std::to_string(card));
        ASSERT_TRUE(entry.Set("Description", service) && entry.Set("Title", fmt::format("Card {}", card)) &&
                    entry.Set("ServiceName", service));
        if (card == 3) continue;
        const RegistryKey parameters = ServicesKey().Child(service).Child(R"(Parameters\Tcpip)");
        ASSERT_TRUE(parameters.Set("IPAddress", MultiString{fmt::format("10.0.0.{}", card)}));
    }

    std::string problem;
    ASSERT_TRUE(report::PrintRep("", problem)) << problem;
    EXPECT_THAT(AsText(ReadFile(install / "REPORT.TXT").value()),
                HasSubstr("-----  TCPIP protocol bindings  -----\nCard 1(10.0.0.1)\nCard 2(10.0.0.2)\n"
                          "-----  End of TCPIP bindings  -----\n"));
}

TEST(RegistryDump, FollowsNamedKeysButNotInCircles) {
    const RegistryKey key(R"(S\Loop)");
    ASSERT_TRUE(key.Set("Name", "loop") && key.Set("Empty", "") && key.Set("Other", "gone") &&
                key.Set("Start", 0x1AU) && key.Child("Sub").Set("Bind", MultiString{"a", "b"}));
    const RegistryKey base("S");
    EXPECT_EQ(report::PrintRegTree(key, {{"Name", base}, {"Empty", base}, {"Other", base}}),
              R"(Current key "S\Loop" has 1 subkeys and 4 values
The subkeys are:
The subkey 0 "Sub"
The values are:
Value: 0 "Name"(REG_SZ) "loop"
Value: 1 "Empty"(REG_SZ) ""
Value: 2 "Other"(REG_SZ) "gone"
Value: 3 "Start"(REG_DWORD)       0X1A
Current key "S\Loop\Sub" has 0 subkeys and 1 values
The values are:
Value: 0 "Bind"(REG_MULTI_SZ)
"a"
"b"
Unable to open key "S\gone".
)");
}

}  // namespace
}  // namespace quorvane::test
