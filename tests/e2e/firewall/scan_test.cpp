#include <map>
#include <set>
#include <sstream>

#include "tests/e2e/firewall/commanded_site.h"

namespace quorvane::test {
namespace {

using Ports = std::set<std::string>;  // "80/open", "53/open", ...

// What a scanner from outside learns about a protected network: everything that answered, by host, in nmap's words.
// Ports that it heard nothing from are left out, so what remains is all that the gateway let through.
class Scan : public CommandedSite {
protected:
    static constexpr uint16_t kWebPort = 80;
    static constexpr uint16_t kClosedButPassed = 81;  // passed by the strategy, with nothing listening
    static constexpr uint16_t kDnsPort = 53;
    static constexpr const char* kTargets = "10.0.0.5 192.0.2.1";
    static constexpr const char* kTcpPorts = "T:20-23,53,80,81,111,135,139,443,1500,1501,1599,8080";
    static constexpr const char* kUdpPorts = "U:53,69,111,123,137,161,500,1500,1501,1599";

    void SetUp() override {
        Start();
        const AgentRule inside_web{.destination = RuleAddresses::Host(kInside),
                                   .protocol = kProtocolTcp,
                                   .destination_ports = {kWebPort, kClosedButPassed},
                                   .action = kActionPass};
        const AgentRule name_service{.destination = RuleAddresses::Host(kInside),
                                     .protocol = kProtocolUdp,
                                     .destination_ports = RulePorts::Only(kDnsPort),
                                     .action = kActionPass};
        Install({inside_web, name_service, Outwards(kWebPort)});
    }

    // Runs one nmap scan from outside and gives, for each target, the ports in any state but the silent ones.
    std::map<std::string, Ports> Answered(const std::string& options, const char* ports) {
        const std::string report = outside.Must(fmt::format(
            "nmap -n -Pn --max-retries 1 --host-timeout 120s -T4 -oG - {} -p {} {}", options, ports, kTargets));
        std::map<std::string, Ports> found;
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);) {
            const size_t host = line.find("Host: ");
            const size_t listed = line.find("Ports: ");
            if (host == std::string::npos || listed == std::string::npos) continue;
            const std::string address = line.substr(host + 6, line.find(' ', host + 6) - host - 6);
            std::istringstream entries(line.substr(listed + 7, line.find('\t', listed) - listed - 7));
            for (std::string entry; std::getline(entries, entry, ',');) {
                entry.erase(0, entry.find_first_not_of(' '));
                const size_t state_end = entry.find('/', entry.find('/') + 1);
                const std::string port_state = entry.substr(0, state_end);
                if (!port_state.ends_with("/filtered") && !port_state.ends_with("/open|filtered"))
                    found[address].insert(port_state);
            }
        }
        return found;
    }

    // The servers that a leak would reveal: on the protected host, and on the gateway itself.
    const EchoServer ssh{inside, 22};
    const EchoServer ftp{inside, 21};
    const EchoServer portmapper{inside, 111};
    const EchoServer dns{inside, kDnsPort};
    const EchoServer agent_port_inside{inside, kDefaultAgentTcpPort};
    const EchoServer gateway_ssh{gateway, 22};
    const EchoServer own_web{inside, kWebPort};
};

TEST_F(Scan, FindsOnlyWhatTheStrategyOpensAndTheAgentsOwnPort) {
    const std::map<std::string, Ports> opened{{"10.0.0.5", {"80/open", "81/closed"}}, {"192.0.2.1", {"1500/open"}}};
    // A source port that an older filter trusted, or that the agent itself speaks from, changes nothing.
    for (const char* source : {"", "-g 20", "-g 21", "-g 53", "-g 111", "-g 1500", "-g 1501"}) {
        EXPECT_EQ(Answered(fmt::format("-sS {}", source), kTcpPorts), opened) << "SYN scan " << source;
    }
    // Fragments that carry the whole TCP header are judged like the datagram; tinier first fragments are malformed.
    EXPECT_EQ(Answered("-sS --mtu 24", kTcpPorts), opened) << "fragmented SYN scan";
    EXPECT_EQ(Answered("-sS --mtu 24 -g 1500", kTcpPorts), opened) << "fragmented SYN scan from port 1500";
    EXPECT_EQ(Answered("-sS -f", kTcpPorts), (std::map<std::string, Ports>{})) << "SYN scan in 8-byte fragments";

    // A lone ACK or FIN gets through exactly where a SYN does: the rules are stateless, but no wider.
    const std::map<std::string, Ports> unfiltered{{"10.0.0.5", {"80/unfiltered", "81/unfiltered"}},
                                                  {"192.0.2.1", {"1500/unfiltered"}}};
    EXPECT_EQ(Answered("-sA", kTcpPorts), unfiltered) << "ACK scan";
    EXPECT_EQ(Answered("-sA -g 1500", kTcpPorts), unfiltered) << "ACK scan from port 1500";
    EXPECT_EQ(Answered("-sF", kTcpPorts), (std::map<std::string, Ports>{{"10.0.0.5", {"81/closed"}}})) << "FIN scan";

    // Only the passed name service answers; the echo servers on 111 and 1500 stay unseen.
    for (const char* source : {"", "-g 53", "-g 1501"}) {
        EXPECT_EQ(Answered(fmt::format("-sU {}", source), kUdpPorts),
                  (std::map<std::string, Ports>{{"10.0.0.5", {"53/open"}}}))
            << "UDP scan " << source;
    }
}

}  // namespace
}  // namespace quorvane::test
