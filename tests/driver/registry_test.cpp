#include <gmock/gmock.h>

#include "common/install_directory.h"
#include "driver/setup/bindings.h"
#include "driver/setup/driver_registry.h"

namespace quorvane::driver {
namespace {

class DriverRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(NetworkCardsKey().Child("2").Set("ServiceName", "eth10") &&
                    NetworkCardsKey().Child("10").Set("ServiceName", "eth1") &&
                    WriteLinkage(LinkageKey("Quorvane"), {{R"(\Device\Q1)"}, {"export-q"}, {R"("Q1")"}}) &&
                    WriteLinkage(LinkageKey("Tcpip"), {{R"(\Device\eth10)", R"(\Device\eth1)"},
                                                       {"export-10", "export-1"},
                                                       {R"("eth10")", R"("eth1")"}}) &&
                    WriteLinkage(DisabledLinkageKey("Tcpip"), {}) && DriverParametersKey().Set("InstallSet", 6U));
    }

    std::optional<DriverConfiguration> Start(const MultiString& filtration) {
        EXPECT_TRUE(DriverParametersKey().Set("Filtration", filtration));
        return ReadDriverRegistry(problem);
    }

    std::string problem;
};

TEST_F(DriverRegistry, BindsTcpipToTheDriverOnceAndForAll) {
    for (int start = 0; start < 2; ++start) {
        const std::optional<DriverConfiguration> configuration = Start({"NdisWan", "eth1", "eth10"});
        ASSERT_TRUE(configuration) << problem;
        EXPECT_EQ(configuration->installed, 6);
        EXPECT_EQ(configuration->card_number, "10");
        EXPECT_EQ(configuration->Interface(), "eth1");
        EXPECT_EQ(ReadLinkage(LinkageKey("Tcpip")), (Linkage{{R"(\Device\Q1)", R"(\Device\eth10)"},
                                                             {"export-q", "export-10"},
                                                             {R"("Quorvane" "Q1")", R"("eth10")"}}));
        EXPECT_EQ(ReadLinkage(DisabledLinkageKey("Tcpip")),
                  (Linkage{{R"(\Device\eth1)"}, {"export-1"}, {R"("eth1")"}}));
    }
}

TEST_F(DriverRegistry, RebindsRasArpOnlyForDialUp) {
    const MultiString card{R"(\Device\eth1)"};
    ASSERT_TRUE(LinkageKey("RasArp").Set("Bind", card) && DisabledLinkageKey("RasArp").Set("Bind", MultiString()));
    ASSERT_TRUE(Start({"eth1"}));
    EXPECT_EQ(LinkageKey("RasArp").GetMultiString("Bind"), card);
    ASSERT_TRUE(Start({"NdisWan", "eth1"}));
    EXPECT_EQ(LinkageKey("RasArp").GetMultiString("Bind"), MultiString{R"(\Device\Q1)"});
    EXPECT_EQ(DisabledLinkageKey("RasArp").GetMultiString("Bind"), card);
}

TEST_F(DriverRegistry, ChangesNothingWhenItCannotStart) {
    const std::optional<Linkage> before = ReadLinkage(LinkageKey("Tcpip"));
    EXPECT_FALSE(Start({"eth"}));
    EXPECT_THAT(problem, ::testing::HasSubstr("none of the network cards"));
    DriverParametersKey().RemoveValue("InstallSet");
    EXPECT_FALSE(Start({"eth1"}));
    EXPECT_EQ(ReadLinkage(LinkageKey("Tcpip")), before);
}

}  // namespace
}  // namespace quorvane::driver
