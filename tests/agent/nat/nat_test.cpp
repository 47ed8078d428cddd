#include <gmock/gmock.h>

#include "agent/core/installed_file.h"
#include "agent/nat/nat_facility.h"
#include "platform/installation.h"
#include "protocol/counters_messages.h"
#include "protocol/nat_messages.h"
#include "protocol/record_codec.h"
#include "tests/support/agent/agent_rig.h"

namespace quorvane::agent {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr uint32_t kLocal = Ipv4(10, 0, 0, 5);

class Nat : public testing::Test, public test::AgentRig {
protected:
    std::vector<int> Install(const std::string& name) {
        const StrategyLabel label{name, 200, 100};
        return {
            AskInParts(nat, Request::LoadNatMainSettings, {EncodeNatMainMessage({label, image.settings})}).back(),
            AskInParts(nat, Request::LoadNatStatics, EncodeNatStaticsMessages(label, statics)).back(),
            AskInParts(nat, Request::LoadNatDynamics, EncodeNatDynamicsMessages(label, image.dynamic_ranges)).back(),
            AskInParts(nat, Request::LoadNatOneAddresses, EncodeNatOneAddressMessages(label, image.single_ranges))
                .back()};
    }

    NatFacility nat{services};
    NatTableImage image{.settings = {.network_count = 1}, .single_ranges = {{kLocal, kLocal, Ipv4(192, 0, 2, 1)}}};
    std::vector<NatStaticEntry> statics;
};

TEST_F(Nat, AStrategyIsBuiltFromFourRequestsAndActivatedAgainAtTheStart) {
    statics = {{kLocal, 255, 3}, {kLocal + 1, 77, 1}};
    image.static_table[3][255] = kLocal;
    image.static_table[1][77] = kLocal + 1;
    image.dynamic_ranges = {{kLocal, kLocal + 9, 20, 30, 1}};
    EXPECT_THAT(Install("OfficeNet1"), ElementsAre(10, 10, 10, 0));
    EXPECT_THAT(TakeLogIds(), ElementsAre(56));
    EXPECT_EQ(std::filesystem::file_size(InstalledFile("OFFICENE.nat")), 4920u);
    EXPECT_EQ(ReadNatFile("OFFICENE", clock).value().image, image);
    const Bytes counters = Ask(nat, Request::GetNatCounters).body;
    EXPECT_EQ(counters.size(), 114u);
    EXPECT_EQ(Decoded(DecodeNatCountersReply, counters).value().strategy,
              (StrategyIdentity{"OFFICENE", static_cast<uint32_t>(clock.Now()), 200, 100, kManager}));

    statics.clear();
    image.dynamic_ranges.clear();
    image.static_table = {};
    EXPECT_THAT(Install("officenet2"), ElementsAre(10, 10, 10, 0));
    EXPECT_EQ(ReadNatFile("OFFICENE", clock).value().image, image) << "an empty list empties";

    NatFacility(services).LoadSavedStrategy();
    std::filesystem::resize_file(InstalledFile("OFFICENE.nat"), 4919);
    NatFacility(services).LoadSavedStrategy();
    EXPECT_THAT(TakeLogIds(), ElementsAre(56, 51, 52));
}

TEST_F(Nat, UnsafeNamesTouchNoFile) {
    for (const char* name : {"../../x", "a/b", "a\\b", "a\nb", ""}) {
        EXPECT_THAT(Install(name), ElementsAre(25, 25, 25, 25)) << name;
        EXPECT_THAT(TakeLogIds(), ElementsAre(57, 57, 57, 57)) << name;
    }
    for (const auto& file : std::filesystem::recursive_directory_iterator(InstallRoot())) {
        EXPECT_THAT(file.path().filename().string(), testing::Not(HasSubstr(".nat")));
    }
}

TEST_F(Nat, EntriesOutsideTheTablesAreRefused) {
    ASSERT_THAT(Install("Office"), ElementsAre(10, 10, 10, 0));
    for (const auto& entries :
         {std::vector<NatStaticEntry>{{kLocal, 256, 0}}, {{kLocal, 0, 4}}, std::vector<NatStaticEntry>(257)}) {
        EXPECT_THAT(AskInParts(nat, Request::LoadNatStatics, EncodeNatStaticsMessages({"Office"}, entries)),
                    ElementsAre(3));
    }
    for (const auto& ranges :
         {std::vector<NatDynamicRange>{{.network = 4}}, {{.last_host = 256}}, std::vector<NatDynamicRange>(41)}) {
        EXPECT_THAT(AskInParts(nat, Request::LoadNatDynamics, EncodeNatDynamicsMessages({"Office"}, ranges)),
                    ElementsAre(3));
    }
    EXPECT_EQ(Ask(nat, Request::LoadNatMainSettings, Bytes(81)).code, Reply::IncorrectData);
    EXPECT_EQ(ReadNatFile("OFFICE", clock).value().image, image);
}

TEST_F(Nat, AFailedInstallationKeepsTheStrategyInForce) {
    ASSERT_THAT(Install("First"), ElementsAre(10, 10, 10, 0));
    EXPECT_THAT(AskInParts(nat, Request::LoadNatOneAddresses, EncodeNatOneAddressMessages({"NotBegun"}, {})),
                ElementsAre(25));
    device.KMFileClose();
    EXPECT_THAT(Install("Second"), ElementsAre(10, 10, 10, 25));
    EXPECT_THAT(TakeLogIds(), ElementsAre(56, 57, 57));
    EXPECT_EQ(nat.StrategyInForce().name, "FIRST");
}

TEST_F(Nat, CountersAreSummedUpAndClearedOncePerRequest) {
    const DriverLink link(device, state);
    const NatCounters some{
        .outbound = {.translated = 1}, .inbound = {.translated = 2}, .leases_taken_over = 4, .leases_expired = 8};
    ASSERT_TRUE(link.SetNatCounters(some));
    const NatCountersReply reply = Decoded(DecodeNatCountersReply, Ask(nat, Request::GetNatCounters).body).value();
    EXPECT_EQ(std::pair(reply.translated, reply.leases_ended), std::pair(3u, 12u));
    EXPECT_THAT(AskInParts(nat, Request::ClearNatCounters, {{}, {}}), ElementsAre(0, 0));
    EXPECT_EQ(link.GetNatCounters(), NatCounters{});
    EXPECT_THAT(TakeLogIds(), ElementsAre(55));
}

TEST_F(Nat, TheTraceHasAFilter) {
    EXPECT_THAT(Printed([&] { nat.SetDebugFilter(":c.4"); }), testing::EndsWith(" Settings now are: c.4\n"));
    EXPECT_THAT(Printed([&] { nat.SetDebugFilter(":100.1"); }),
                testing::AllOf(HasSubstr("-f2:<0xPF>"), HasSubstr("are: c.4")));
    const NatEventRecord record{kLocal,
                                1030,
                                Ipv4(192, 0, 2, 1),
                                61184,
                                60,
                                kNatCodeTcp,
                                NatEventType::SourceTranslated,
                                NatKind::SingleAddress,
                                0x1f};
    EXPECT_EQ(NatEventLine(record), "1f  One   60  TCP Src  10.000.000.005(01030 > 192.000.002.001(61184");
    EXPECT_TRUE((NatDebugFilter{0xc, 4}.Passes(record)));
    EXPECT_FALSE((NatDebugFilter{3, 0}.Passes(record)));
    EXPECT_FALSE((NatDebugFilter{0, 3}.Passes(record)));
}

}  // namespace
}  // namespace quorvane::agent
