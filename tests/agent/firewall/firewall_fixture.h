#pragma once

#include <gmock/gmock.h>

#include "agent/core/installed_file.h"
#include "agent/firewall/firewall_facility.h"
#include "protocol/device_control.h"
#include "protocol/record_codec.h"
#include "protocol/rule_messages.h"
#include "tests/support/agent/agent_rig.h"

namespace quorvane::agent {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

constexpr uint32_t kClient = Ipv4(10, 0, 0, 5);
constexpr uint32_t kServer = Ipv4(192, 0, 2, 9);
constexpr IpNetwork kInsideNetwork{Ipv4(10, 0, 0, 0), Ipv4(255, 0, 0, 0)};

// The driver's report of a passed frame.
inline FwEventRecord Out(Endpoint from, Endpoint to, uint8_t tcp_flags = kTcpSyn, uint16_t length = 40) {
    return {.frame = {.source = from.address,
                      .destination = to.address,
                      .source_port = from.port,
                      .destination_port = to.port,
                      .total_length = length,
                      .protocol = kProtocolTcp,
                      .direction = Direction::Outbound,
                      .tcp_flags = tcp_flags},
            .action = kActionPass};
}

inline FwEventRecord In(Endpoint from, Endpoint to, uint16_t length = 40, std::string_view payload = {}) {
    FwEventRecord record = Out(from, to, kTcpAck, length);
    record.frame.direction = Direction::Inbound;
    std::ranges::copy(payload, record.payload.begin());
    return record;
}

// A firewall without its threads: the test hands it the driver's events and runs its minute passes.
class FirewallTest : public testing::Test, public test::AgentRig {
protected:
    FirewallTest() { Restart(); }

    // As after a kill: nothing is saved.
    void Restart() {
        facility.emplace(services);
        firewall().monitor.LoadStatistics();
        TakeLog();
        facility->LoadSavedStrategy();
    }

    void SetUp() override { TakeLog(); }

    Firewall& firewall() { return facility->Components(); }

    test::Response Send(Request code, ByteView body = {}, std::optional<uint16_t> id = {}) {
        return Ask(*facility, code, body, id);
    }
    std::vector<int> SendAll(Request code, const std::vector<Bytes>& bodies) {
        return AskInParts(*facility, code, bodies);
    }

    // The reply to the end mark.
    int SendProperties() { return SendAll(Request::LoadFwProperties, EncodePropertyMessages(properties)).back(); }

    int Install(const std::vector<AgentRule>& rules, const std::string& name = "Office") {
        SendAll(Request::LoadFwFilter, EncodeFilterMessages({name}, rules));
        return SendProperties();
    }

    void See(std::vector<FwEventRecord> records) { firewall().frames.Process(records); }

    void PassMinutes(int count) {
        for (int i = 0; i < count; ++i) {
            clock.Advance(1min);
            facility->MinutePass();
        }
    }

    std::vector<FwRuleRecord> DriverRules(RuleListType list) {
        std::vector<FwRuleRecord> rules;
        for (const FwRuleImage& image : driver.Rules(list)) rules.push_back(image.record);
        return rules;
    }

    static std::vector<AgentRule> PassRules(uint16_t count) {
        std::vector<AgentRule> rules;
        for (uint16_t port = 1; port <= count; ++port)
            rules.push_back({.destination_ports = RulePorts::Only(port), .action = kActionPass});
        return rules;
    }

    std::optional<FirewallFacility> facility;
    FirewallProperties properties{.monitored_networks = {kInsideNetwork}};
};

}  // namespace quorvane::agent
