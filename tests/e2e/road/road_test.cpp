#include <fmt/format.h>
#include <gmock/gmock.h>

#include "tests/support/lab/host.h"
#include "tests/support/scratch.h"

namespace quorvane::test {
namespace {

// The demo's own programs, with the newcomer at the console: objects, strategy, installation, traffic, alert, table.
TEST(MainRoad, ANewcomerGetsFromTheDemoToAFirstAlert) {
    Host host;
    host.SetEnv("DISPLAY", ":none");
    host.SetEnv("QT_QPA_PLATFORM", "offscreen");
    host.SetEnv("QT_PLUGIN_PATH", BinDir().parent_path() / "test-bin");
    host.SetEnv("QT_QPA_GENERIC_PLUGINS", "newcomer");
    // The newcomer runs the first curl line that the demo printed, as printed, in root's own shell: the demo is
    // started there too, and not through sudo, whoever started the tests.
    const ScratchDir scratch;
    const std::filesystem::path printed = scratch / "printed";
    host.SetEnv("QUORVANE_DEMO_PRINTED", printed);
    const Outcome demo = host.Run(fmt::format(
        "env -u SUDO_USER {}/demo --from {} >{} 2>&1; ended=$?; cat {}; exit $ended", Quoted(QUORVANE_SCRIPTS),
        Quoted(BinDir().string()), Quoted(printed.string()), Quoted(printed.string())));
    EXPECT_TRUE(demo) << demo.output;
    EXPECT_THAT(demo.output, testing::HasSubstr("The first alert has arrived."));
    // What the demo prints while it sets up comes before the words that hand over to the console.
    const size_t handed_over = demo.output.find("Closing the console ends the demo.");
    ASSERT_NE(handed_over, std::string::npos);
    EXPECT_THAT(demo.output.substr(handed_over), testing::Not(testing::HasSubstr("Database")));
}

}  // namespace
}  // namespace quorvane::test
