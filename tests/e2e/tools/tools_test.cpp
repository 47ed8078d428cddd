// The gateway's programs with windows, as built, on a real display.

#include <gmock/gmock.h>

#include "common/install_directory.h"
#include "platform/files.h"
#include "platform/installation.h"
#include "tests/support/desktop/desktop.h"
#include "tests/support/eventually.h"
#include "tests/support/lab/site.h"
#include "tests/support/lab/traffic.h"
#include "tests/support/scratch.h"

namespace quorvane::test {
namespace {

using testing::HasSubstr;

class GatewayTools : public testing::Test, protected Site {
protected:
    GatewayTools() {
        Job install = gateway.Start(QUORVANE_INSTALL, {"--from", BinDir()});
        desktop.Focus("Select the Network Adapter for the Quorvane").Press("End").Screenshot("real-setup");
        desktop.Press("Return");
        EXPECT_EQ(install.Finish(), 0);
        EXPECT_THAT(install.Output(), HasSubstr("and filters eth1."));
    }

    Job Start(const char* program) const { return gateway.Start(ProgramDir() / program, {}); }

    static std::string Contents(const char* file) { return std::string(AsText(ReadFile(ProgramDir() / file).value())); }

    const Desktop desktop{gateway};
};

TEST_F(GatewayTools, ARangeTypedIntoTheConfiguratorIsAnsweredAfterARestart) {
    Job editor = Start("Tarvedit");
    desktop.Focus("Quorvane ARP Processor Configurator").Press("ctrl+a").Type("192.0.2.254\t192.0.2.9\t");
    desktop.Type("192.0.2.10\t192.0.2.20\t\t ").Screenshot("real-tarvedit").Press("shift+Tab Return");
    ASSERT_EQ(editor.Finish(), 0);
    ASSERT_THAT(Contents("ARPQUORV.INI"), HasSubstr("IP1=192.0.2.10, 192.0.2.20, +\n"));

    for (const char* command : {"stop", "start"}) {
        ASSERT_EQ(gateway.Start(ProgramDir() / "quorvane-services", {command}).Finish(), 0);
    }
    EXPECT_TRUE(Eventually([&] {
        return outside.Must("ping -n -c1 -W0.2 192.0.2.15; ip neighbour show 192.0.2.15").find("lladdr") !=
               std::string::npos;
    }));
}

TEST_F(GatewayTools, WriteTheReportAndThenRemoveTheInstallation) {
    Job report = Start("Telvar");
    desktop.Focus("Telvar").Type("link drops").Screenshot("real-telvar").Press("alt+o");
    ASSERT_EQ(report.Finish(), 0);
    EXPECT_THAT(Contents("REPORT.TXT"), testing::AllOf(HasSubstr("\nlink drops\n"), HasSubstr("(192.0.2.1)\n")));

    Job removal = Start("remove");
    desktop.Focus("Quorvane Uninstall").Screenshot("real-remove");
    ASSERT_TRUE(Eventually(
        [&] {
            desktop.Screenshot("real-removing")
                .Press("Return");  // starts it, is ignored meanwhile, and closes the window
            return removal.Child().Wait(Milliseconds(300)).has_value();
        },
        std::chrono::minutes(2)));
    EXPECT_EQ(removal.Finish(), 0) << removal.Output();
    EXPECT_FALSE(std::filesystem::exists(ProgramDir()));
    EXPECT_FALSE(ProductKey().Exists());
    EXPECT_TRUE(Pings(outside, kInside));
}

}  // namespace
}  // namespace quorvane::test
