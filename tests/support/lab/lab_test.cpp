#include <gmock/gmock.h>

#include "platform/files.h"
#include "tests/support/lab/site.h"
#include "tests/support/lab/traffic.h"

namespace quorvane::test {
namespace {

TEST(Lab, CarriesTrafficAndTellsADropFromARefusal) {
    const Site site;
    const EchoServer server(site.outside, 80);
    EXPECT_TRUE(Pings(site.inside, Site::kOutside));
    EXPECT_TRUE(TcpEchoes(site.inside, {Site::kOutside, 80}, 2'000'000, {Site::kSecondInside, 4000}));
    EXPECT_THAT(server.Peers(), testing::ElementsAre(Endpoint{Site::kSecondInside, 4000}));
    EXPECT_TRUE(UdpEchoes(site.inside, {Site::kOutside, 80}, 4000));
    EXPECT_FALSE(TcpIsDropped(site.inside, {Site::kOutside, 81}));

    site.gateway.Must("sysctl -qw net.ipv4.ip_forward=0");
    EXPECT_TRUE(TcpIsDropped(site.inside, {Site::kOutside, 80}));
}

TEST(Lab, AHostTakesItsDaemonsWithIt) {
    std::string daemon_namespace;
    {
        const Host host;
        const int id = std::stoi(host.Must("setsid sleep 1000 >/dev/null 2>&1 & echo $!"));
        daemon_namespace = "/proc/" + std::to_string(id) + "/ns/net";
        ASSERT_TRUE(FileExists(daemon_namespace));
    }
    EXPECT_FALSE(FileExists(daemon_namespace));
}

}  // namespace
}  // namespace quorvane::test
