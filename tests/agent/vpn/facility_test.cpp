// The running VPN facility on a host of its own, under a clock that the test moves.

#include <gmock/gmock.h>

#include "agent/core/installed_file.h"
#include "agent/firewall/firewall.h"
#include "agent/vpn/vpn_facility.h"
#include "common/idea.h"
#include "tests/agent/vpn/tunnel_end.h"
#include "tests/support/agent/agent_rig.h"
#include "tests/support/eventually.h"

namespace quorvane::test {
namespace {

using namespace std::chrono_literals;
using agent::InstalledFile;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class Vpn : public testing::Test {
protected:
    ~Vpn() override {
        rig_.state.StopRunning();
        udp_.Stop();
    }

    Reply Store(ByteView body) { return rig_.Ask(vpn_, Request::LoadCryptProperties, body).code; }

    void Install(const CryptProperties& properties) {
        ASSERT_TRUE(firewall_.installer.StoreCombined({.name = "VPN"}, {AgentCryptRule()}));
        ASSERT_EQ(Store(EncodeCryptPropertiesRequest(properties)), Reply::CryptPropertiesLoaded);
        ASSERT_EQ(firewall_.installer.ActivateFwStrategy(AgentRig::kManager).code, Reply::Ok);
    }

    CryptProperties Shown() { return DecodeCryptProperties(rig_.Ask(vpn_, Request::GetPublicKeys).body).value(); }
    std::string Filter(const char* arguments) {
        return AgentRig::Printed([&] { vpn_.SetDebugFilter(arguments); });
    }

    const Host host_;
    const Host::Visit visit_{host_};
    AgentRig rig_;
    agent::Firewall firewall_{rig_.services};
    agent::UdpLink udp_{rig_.services};
    agent::VpnFacility vpn_{rig_.services, udp_, firewall_.installer, firewall_.hooks};
};

TEST_F(Vpn, ThePartnerListIsStoredInItsLayoutForTheOwnerOnly) {
    Install(SiteA());
    const auto now = static_cast<uint32_t>(rig_.clock.Now());
    const auto hidden = [&](const char* vpn_id) {
        Bytes field = ByteWriter().FullText(vpn_id, 16).Take();
        Common_Encod(ByteWriter().U32(now).View(), field);
        return field;
    };
    ByteWriter file;
    file.U8(0).U8(1).U16(0x220).U16(1).PadTo(16).U32(now).PadTo(28).U32(AgentRig::kManager).Append(hidden("site-a"));
    file.PadTo(52).U32(kSiteA).PadTo(140).U32(kSiteB).FullText("B", 16).Append(hidden("site-b")).PadTo(196).U8(1);
    EXPECT_EQ(ReadFile(InstalledFile("CRProp.flc")), file.PadTo(230).Take());
    EXPECT_EQ(std::filesystem::status(InstalledFile("CRProp.flc")).permissions(), std::filesystem::perms{0600});
    EXPECT_EQ(firewall_.hooks.own_vpn_address(), kSiteA);
}

TEST_F(Vpn, AListHoldsFiveHundredPartnersAndItsLengthIsChecked) {
    EXPECT_EQ(rig_.Ask(vpn_, Request::GetPublicKeys).code, Reply::PublicKeysError);
    CryptProperties many = SiteA();
    many.partners.resize(501, many.partners[0]);
    const Bytes one = EncodeCryptPropertiesRequest(SiteA());
    for (const Bytes& body : {EncodeCryptPropertiesRequest(many), Bytes(one.begin(), one.end() - 1), Bytes(76)}) {
        EXPECT_EQ(Store(body), Reply::CryptPropertiesError);
        EXPECT_FALSE(FileExists(InstalledFile("CRProp.f$c")));
    }

    many.partners.pop_back();
    Install(many);
    many.address = 0;
    EXPECT_EQ(Shown(), many);

    std::filesystem::resize_file(InstalledFile("CRProp.flc"), 200);
    EXPECT_EQ(rig_.Ask(vpn_, Request::GetPublicKeys).code, Reply::PublicKeysError);
}

TEST_F(Vpn, TheKeyIsAnnouncedAfterAnInstallationAndEveryThirtySeconds) {
    // An agent is on its own list, so here it hears itself.
    CryptProperties own{.vpn_id = "self", .address = kLoopbackAddress, .partners = {{kLoopbackAddress, "A", "self"}}};
    std::atomic<int> heard = 0;
    udp_.RegisterUdpReceiver(0xC3C3C3A4, [&](ByteView, Endpoint) { ++heard; });
    ASSERT_TRUE(udp_.Start() && vpn_.Start());
    Install(own);
    EXPECT_TRUE(Eventually([&] {
        const CryptProperties shown = Shown();
        return shown.partners[0].key_known && shown.partners[0].key_digest == shown.key_digest;
    }));

    const int before = heard;
    rig_.clock.Advance(30s);
    EXPECT_TRUE(Eventually([&] { return heard > before; }));

    own.partners[0].vpn_id = "typo";
    Install(own);
    std::vector<int> alerts;
    EXPECT_TRUE(Eventually([&] { return !(alerts = rig_.TakeAlertIds()).empty(); }));
    EXPECT_THAT(alerts, ElementsAre(29));
    EXPECT_FALSE(Shown().partners[0].key_known);
    rig_.state.StopRunning();
    udp_.Stop();
}

TEST_F(Vpn, AFailedStartRaisesTheFatalAlert) {
    while (udp_.RegisterUdpReceiver(1, [](ByteView, Endpoint) {})) continue;
    EXPECT_FALSE(vpn_.Start());
    EXPECT_THAT(rig_.TakeAlertIds(), ElementsAre(27));
}

TEST_F(Vpn, TheDebugFilterTakesThreeOrFourSwitchesAndAnAddress) {
    EXPECT_THAT(Filter(":1.0.1.1/192.0.2.2"),
                AllOf(HasSubstr("Flags=1.0.1.1 IP=192.0.2.2 "), Not(HasSubstr("BA Flag"))));
    EXPECT_TRUE(udp_.trace_sent && !udp_.trace_received);
    for (const char* wrong : {"", ":1.1", ":4.0.0", ":0.2.0", ":0.0.0.2"}) {
        EXPECT_THAT(Filter(wrong), AllOf(HasSubstr("BA Flag"), HasSubstr("Flags=1.0.1.1 "))) << wrong;
    }
    EXPECT_THAT(Filter(":2.0.0/1.2.3.4"),
                AllOf(HasSubstr("Flags=2.0.0.0 IP=192.0.2.2 "), HasSubstr("all send security")));
    EXPECT_THAT(Filter(":3.0.0"), HasSubstr("all Receive security"));
}

}  // namespace
}  // namespace quorvane::test
