#include "protocol/counters_messages.h"
#include "tests/agent/firewall/firewall_fixture.h"

namespace quorvane::agent {
namespace {

using Installation = FirewallTest;

AgentCryptRule Encrypting(uint16_t algorithm) {
    return {{.action = kActionPass | kActionEncrypt},
            {.algorithm = algorithm, .option = 7, .lifetime = 30, .partner = kServer}};
}

Bytes Combined(const std::vector<AgentCryptRule>& rules) {
    return EncodeComplexFilterMessage({"Tunnel"}, rules).value();
}

TEST_F(Installation, RulesAreStoredThenActivatedAndComeBackAfterAKill) {
    const std::vector<AgentRule> rules = PassRules(100);
    EXPECT_THAT(SendAll(Request::LoadFwFilter, EncodeFilterMessages({"HeadOffice", 200, 100}, rules)),
                ElementsAre(23, 10));
    const Bytes stored = ReadFile(InstalledFile("FWOLD.flt")).value();
    EXPECT_THAT(stored, SizeIs(32 + 100 * 46));
    EXPECT_EQ(AsText(stored).substr(0, 14), std::string("\0\1\x20\2HEADOFFI\0\0", 14));
    EXPECT_THAT(DriverRules(RuleListType::Strategy), IsEmpty());

    properties.limited_hosts.assign(256, {kClient, kClient, 1000});
    properties.monitored_networks.push_back({UINT32_MAX, 0});
    properties.spoofing_networks = {kInsideNetwork, {kServer, UINT32_MAX}};
    properties.alert_receivers = {{.address = kClient}};
    properties.settings.params.idle_seconds = 90;
    EXPECT_THAT(SendAll(Request::LoadFwProperties, EncodePropertyMessages(properties)),
                ElementsAre(10, 10, 10, 23, 10, 10, 0));
    EXPECT_THAT(TakeLogIds(), ElementsAre(7));
    EXPECT_FALSE(FileExists(InstalledFile("FWOLD.flt")));
    EXPECT_EQ(configuration.Get().alert_receivers, properties.alert_receivers);
    const FirewallState installed = firewall().configuration.Get();
    const WatchLists lists = firewall().monitor.Lists();
    EXPECT_EQ(installed.strategy,
              (StrategyIdentity{"HEADOFFI", static_cast<uint32_t>(clock.Now()), 200, 100, kManager}));
    EXPECT_THAT(lists.monitored_networks, ElementsAre(IpNetwork{0, 0}, kInsideNetwork));

    for (int restarts = 0; restarts < 2; ++restarts) {
        firewall().driver.ClearFwRules();
        clock.Advance(1h);
        Restart();
        EXPECT_THAT(TakeLogIds(), ElementsAre(29));
        EXPECT_EQ(firewall().configuration.Get(), installed);
        EXPECT_EQ(firewall().monitor.Lists(), lists);
        ASSERT_THAT(DriverRules(RuleListType::Strategy), SizeIs(100));
        EXPECT_EQ(DriverRules(RuleListType::Strategy).back().rule, rules.back());
        facility->SaveConfiguration();
    }
    EXPECT_THAT(Printed([&] { facility->ShowState(""); }),
                testing::AllOf(HasSubstr("256=LimitHosts"), HasSubstr("2=MonitorNet-s   2=Spoofing"),
                               HasSubstr(" 90=BackwardTTL")));
}

TEST_F(Installation, RuleFramesMustComeInOrderAndMayBeRepeated) {
    const std::vector<Bytes> frames = EncodeFilterMessages({"A"}, PassRules(200));
    const std::vector<Bytes> longer = EncodeFilterMessages({"A"}, PassRules(300));
    const Bytes cut(frames[0].begin(), frames[0].end() - 1);
    const std::pair<std::vector<Bytes>, std::vector<int>> refused[] = {
        {{cut}, {3}},
        {{frames[1]}, {3}},
        {{frames[0], frames[2], frames[1]}, {23, 3, 3}},
        {{frames[0], longer[1]}, {23, 3}},
        {{EncodeFilterMessages({"A"}, PassRules(2001))[0]}, {3}},
    };
    for (const auto& [bodies, replies] : refused) EXPECT_EQ(SendAll(Request::LoadFwFilter, bodies), replies);
    EXPECT_EQ(Send(Request::LoadFwFilter, frames[0]).code, Reply::NotLastPacket);
    EXPECT_EQ(Send(Request::LoadFwFilter, frames[1]).code, Reply::IncorrectData) << "another request id";
    EXPECT_FALSE(FileExists(InstalledFile("FWOLD.flt")));

    EXPECT_THAT(SendAll(Request::LoadFwFilter, {frames[0], frames[1], frames[1], frames[0], frames[2], frames[2]}),
                ElementsAre(23, 23, 23, 23, 10, 10));
    EXPECT_EQ(SendProperties(), 0);
    EXPECT_THAT(DriverRules(RuleListType::Strategy), SizeIs(200));
}

TEST_F(Installation, PropertyFramesMustComeInOrderAndMayBeRepeated) {
    const auto limited = [](uint16_t total, uint16_t first, uint16_t last) {
        return ByteWriter().U16(4).U16(total).U16(first).U16(last).Zeros((last - first + 1) * 16).Take();
    };
    const std::vector<Bytes> frames = EncodePropertyMessages(properties);
    const Bytes& general = frames.front();
    const Bytes& end = frames.back();
    const std::pair<std::vector<Bytes>, std::vector<int>> conversations[] = {
        {{frames[1]}, {3}},
        {{end}, {3}},
        {{general, Bytes(7), end}, {10, 3, 3}},
        {{general, limited(300, 0, 9)}, {10, 3}},
        {{general, limited(4, 0, 1), limited(200, 2, 150)}, {10, 23, 3}},
        {{general, limited(4, 0, 1), limited(4, 3, 3)}, {10, 23, 3}},
        {{general, limited(4, 0, 1), end}, {10, 23, 3}},
        {{general, limited(1, 0, 0), frames[1]}, {10, 10, 3}},
        {{general, general, limited(4, 0, 1), limited(4, 0, 1), limited(4, 2, 3), limited(4, 2, 3), end, end},
         {10, 10, 23, 23, 10, 10, 0, 0}},
    };
    for (const auto& [bodies, replies] : conversations) EXPECT_EQ(SendAll(Request::LoadFwProperties, bodies), replies);
    EXPECT_THAT(firewall().monitor.Lists().limited_hosts, SizeIs(4));
}

// With port 0 the agent would listen wherever the system put it, and no console could find it again.
TEST_F(Installation, PropertiesWithoutAPortAreRefusedAndChangeNothing) {
    for (uint16_t FwParams::*port : {&FwParams::agent_tcp_port, &FwParams::agent_udp_port}) {
        FirewallProperties unreachable = properties;
        unreachable.settings.params.idle_seconds = 90;
        unreachable.settings.params.*port = 0;
        EXPECT_THAT(SendAll(Request::LoadFwProperties, EncodePropertyMessages(unreachable)), testing::Each(3));
        EXPECT_EQ(configuration.Get().tcp_port, kDefaultAgentTcpPort);
        EXPECT_EQ(configuration.Get().udp_port, kDefaultAgentUdpPort);
        EXPECT_NE(firewall().configuration.Get().params.idle_seconds, 90);
    }
    EXPECT_EQ(SendProperties(), 0);
}

TEST_F(Installation, TooManyRulesLeaveTheStrategyInForce) {
    ASSERT_EQ(Install(PassRules(1310), "Full"), 0);
    EXPECT_EQ(Install(PassRules(1311), "Overfull"), 25);
    EXPECT_THAT(TakeLogIds(), ElementsAre(7, 8));
    Restart();
    EXPECT_EQ(facility->StrategyInForce().name, "FULL");
    EXPECT_THAT(DriverRules(RuleListType::Strategy), SizeIs(1310));
}

TEST_F(Installation, ACombinedStrategyReplacesLeftOversAndCommitsItsPartners) {
    std::vector<std::string> calls;
    firewall().hooks.strategy_stored = [&] { calls.push_back("stored"); };
    firewall().hooks.activation_ended = [&](bool in_force) { calls.push_back(in_force ? "in force" : "failed"); };
    SendAll(Request::LoadFwFilter, EncodeFilterMessages({"Broken"}, PassRules(5)));
    const std::vector<AgentCryptRule> rules = {{PassRules(1)[0]}, Encrypting(kAlgorithmRc4)};
    Bytes cut = Combined(rules);
    cut.pop_back();
    EXPECT_EQ(Send(Request::LoadComplexFilter, cut).code, Reply::ComplexFilterError);
    EXPECT_EQ(Send(Request::LoadComplexFilter, Combined(rules)).code, Reply::ComplexFilterLoaded);
    ASSERT_TRUE(WriteInstalledFile("CRProp.f$c", AsBytes("partners")));
    EXPECT_EQ(SendProperties(), 0);
    EXPECT_EQ(DriverRules(RuleListType::Strategy), rules);
    EXPECT_EQ(facility->StrategyInForce().name, "Tunnel");
    EXPECT_TRUE(FileExists(InstalledFile("CRProp.flc")));
    EXPECT_THAT(calls, ElementsAre("stored", "stored", "in force"));

    EXPECT_EQ(Install(PassRules(1)), 0);
    EXPECT_FALSE(FileExists(InstalledFile("CRProp.flc")));
}

TEST_F(Installation, RulesThatCannotBeEncipheredAreRefusedAndNeverPassedInTheClear) {
    const auto refusal = [&](const std::vector<AgentCryptRule>& rules) {
        Send(Request::LoadComplexFilter, Combined(rules));
        const std::vector<Bytes> frames = EncodePropertyMessages(properties);
        Send(Request::LoadFwProperties, frames.front(), 500);
        const test::Response reply = Send(Request::LoadFwProperties, frames.back(), 500);
        return reply.code == Reply::UnsupportedAlgorithms ? DecodeRefusedRules(reply.body) : std::nullopt;
    };
    EXPECT_EQ(refusal({Encrypting(1)}), std::nullopt);
    EXPECT_EQ(refusal({Encrypting(1), Encrypting(3), Encrypting(0), Encrypting(33)}), (RefusedRules{3, 4}));
    EXPECT_THAT(DriverRules(RuleListType::Strategy), ElementsAre(Encrypting(1)));

    state.active_facilities = MaskOf(Facility::Firewall);
    EXPECT_EQ(refusal({Encrypting(2)}), (RefusedRules{1, 2}));
    Restart();
    EXPECT_THAT(DriverRules(RuleListType::Strategy), ElementsAre(FwRuleRecord{{.action = kActionIgnore}}));
}

TEST_F(Installation, ARuleListOfAnEarlierReleaseIsStillConverted) {
    ByteWriter file;
    EncodeAgentRule(file.FullText("NINECHARS", 9).U8(1).U8(0), PassRules(1)[0]);
    ASSERT_TRUE(WriteInstalledFile("FWOLD.flt", file.View()));
    EXPECT_EQ(SendProperties(), 0);
    EXPECT_EQ(facility->StrategyInForce().name, "NINECHAR");
    EXPECT_THAT(DriverRules(RuleListType::Strategy), ElementsAre(FwRuleRecord{PassRules(1)[0]}));
}

TEST_F(Installation, ADamagedStrategyFileLeavesTheDriversRulesAlone) {
    ASSERT_EQ(Install(PassRules(3)), 0);
    std::filesystem::resize_file(InstalledFile("MXFilt.flc"), 100);
    Restart();
    EXPECT_THAT(TakeLogIds(), ElementsAre(30));
    EXPECT_THAT(DriverRules(RuleListType::Strategy), SizeIs(3));
}

TEST_F(Installation, TheFilterModeIsSetOnceAndOutlastsInstallationsAndRestarts) {
    const auto driver_mode = [&] { return driver.Must(kIoctlFwGetMode, {}, 2)[0]; };
    EXPECT_EQ(Send(Request::DisableFirewall, Bytes(1)).code, Reply::IncorrectData);
    EXPECT_THAT(SendAll(Request::DisableFirewall, {{}, {}}), ElementsAre(0, 0));
    EXPECT_THAT(TakeLogIds(), ElementsAre(32));
    ASSERT_EQ(Install(PassRules(1)), 0);
    EXPECT_EQ(driver_mode(), 0);
    Restart();
    EXPECT_EQ(driver_mode(), 0);
    const Bytes counters = Send(Request::GetFwCounters).body;
    ASSERT_THAT(counters, SizeIs(104));
    EXPECT_EQ(AsText(counters).substr(56, 17), std::string(10, '\0') + std::string("OFFICE\0", 7));
    EXPECT_EQ(Send(Request::EnableFirewall).code, Reply::Ok);
    EXPECT_EQ(driver_mode(), 1);
}

TEST_F(Installation, FailuresOfDiskAndDriverAreNotAnsweredWithSuccess) {
    std::filesystem::remove(InstalledFile("Filter.ini"));
    std::filesystem::create_directories(InstalledFile("Filter.ini") / "in the way");
    EXPECT_THAT(SendAll(Request::LoadFwProperties, EncodePropertyMessages(properties)),
                ElementsAre(10, 26, 10, 26, 26, 0));
    EXPECT_THAT(TakeLogIds(), ElementsAre(4, 8, 4, 8, 4, 8));

    device.KMFileClose();
    EXPECT_EQ(Send(Request::DisableFirewall).code, Reply::SaveError);
    EXPECT_TRUE(facility->Enabled());
    EXPECT_EQ(Send(Request::LoadTempRules, EncodeTempRuleMessage({}, 1)).code, Reply::SaveError);
    firewall().temp_rules.BlockHost(kClient, 5, 0);
    EXPECT_THAT(firewall().temp_rules.Entries(), ElementsAre(testing::Field(&TempRule::id, 0))) << "to be tried again";
    EXPECT_THAT(TakeLogIds(), ElementsAre(10, 10));
    EXPECT_EQ(Install(PassRules(1)), 25);
}

}  // namespace
}  // namespace quorvane::agent
