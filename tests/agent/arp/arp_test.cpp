#include <gmock/gmock.h>

#include "agent/arp/arp_configuration.h"
#include "agent/arp/arp_facility.h"
#include "platform/address.h"

namespace quorvane::agent {
namespace {

ArpDriverConfig Read(const std::string& real_router, const std::string& more = "") {
    return ReadArpConfiguration(IniFile::Parse(
        "[Common]\nVirt_Router_IP_Address=192.168.1.200\nReal_Router_IP_Address=" + real_router + "\n" + more));
}

TEST(ArpConfiguration, TheOwnAddressIsTheRoutersNeighbourUnlessItIsGiven) {
    EXPECT_EQ(Read("192.168.1.1").own_address, Ipv4(192, 168, 1, 2));
    EXPECT_EQ(Read("192.168.1.3", "QuorvaneIPAddress=nonsense").own_address, Ipv4(192, 168, 1, 2));
    EXPECT_EQ(Read("192.168.1.3", "QuorvaneIPAddress=192.168.1.77").own_address, Ipv4(192, 168, 1, 77));
}

TEST(ArpConfiguration, BadRangesTakeNoSlotAndBadRoutersLeaveAnEmptyConfiguredBlock) {
    const std::string rest =
        "DefaultARP=yes\n[AddressGroup]\nIP1=1.1,1.2,+\nIP2=10.0.0.1, 10.0.0.999, +\n"
        "IP256=10.0.1.1,\t10.0.1.9, -\nIP4=10.0.0.10, 10.0.0.20, +\nIP257=10.0.2.1, 10.0.2.9, +\n";
    const ArpDriverConfig config = Read("192.168.1.1", rest);
    EXPECT_THAT(config.ranges, testing::ElementsAre(ArpRange{Ipv4(10, 0, 0, 10), Ipv4(10, 0, 0, 20), true},
                                                    ArpRange{Ipv4(10, 0, 1, 1), Ipv4(10, 0, 1, 9), false}));
    EXPECT_TRUE(config.default_answer);
    EXPECT_FALSE(Read("192.168.1.1", "DefaultARP=y").default_answer);
    EXPECT_EQ(Read("no address", rest),
              (ArpDriverConfig{.virtual_router = Ipv4(192, 168, 1, 200), .configured = true}));
    EXPECT_EQ(Read("1.1", rest), ArpDriverConfig{.configured = true});
}

TEST(ArpLog, ShowsTheWrittenAddressOnItsSideAndTellsOfLosses) {
    ArpLogEntry entry{ArpRewrite::RequestAsksForThisMachine,
                      Ipv4(1, 1, 1, 1),
                      Ipv4(2, 2, 2, 2),
                      Ipv4(3, 3, 3, 3),
                      {0xAB, 0, 0, 0, 0, 1}};
    ArpFrameLog log{.rewrites = 21, .entries = {entry}};
    entry.kind = ArpRewrite::ReplyClaimsAskedAddress;
    log.entries.push_back(entry);
    EXPECT_THAT(ArpLogLines(log),
                testing::ElementsAre("ARP Req AB0000000001 1.1.1.1 \n                 000000000000 2.2.2.2 <3.3.3.3",
                                     "ARP Rep AB0000000001 1.1.1.1 <3.3.3.3 \n                 000000000000 2.2.2.2 ",
                                     testing::HasSubstr("is lost")));
}

}  // namespace
}  // namespace quorvane::agent
