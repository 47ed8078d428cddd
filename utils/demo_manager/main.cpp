// The demo's manager where there is no display: installs one small strategy on the agent at the given address, then
// prints its alerts as they come.

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <fmt/format.h>

#include "common/tasks.h"
#include "platform/keys.h"
#include "platform/socket.h"
#include "protocol/alert_record.h"
#include "protocol/envelope.h"
#include "protocol/frame_stream.h"
#include "protocol/property_messages.h"
#include "protocol/record_codec.h"
#include "protocol/request_codes.h"
#include "protocol/rule_messages.h"
#include "protocol/session_bodies.h"

namespace quorvane {
namespace {

constexpr Milliseconds kPatience{30000};
constexpr uint16_t kWebPort = 80;
constexpr RuleAddresses kInsideNetwork = RuleAddresses::Network(Ipv4(10, 0, 0, 0), Ipv4(255, 255, 255, 0));

class Link {
public:
    Link(uint32_t agent, std::string key)
        : socket_(ConnectTcp({agent, kDefaultAgentTcpPort}, kPatience)), key_(std::move(key)) {}

    // Sends each body of one request, and throws unless the last is answered as expected.
    void Ask(Request code, const std::vector<Bytes>& bodies, Reply expected) {
        const MessageHeader header{.request_id = next_id_++, .record_id = fmt::underlying(code)};
        Reply reply = expected;
        for (const Bytes& body : bodies) {
            SendAll(socket_.Get(), SealAgentFrame({header, body}, key_, our_time()).value(), kPatience);
            Message answer = Receive(kPatience);
            while (answer.header.IsAlert()) answer = Receive(kPatience);
            reply = Reply{answer.header.sync_code};
        }
        if (reply != expected) throw std::runtime_error(fmt::format("{}: {}", RequestName(code), ReplyText(reply)));
    }

    Message Receive(Milliseconds limit) {
        Bytes frame;
        if (!socket_ || ReceiveFrame(socket_.Get(), frame, kMaxBodySize, limit) != IoResult::Done) {
            throw std::runtime_error("the agent does not answer");
        }
        return UnsealMessageBySlot(frame, key_, kManagerSlot).message;
    }

private:
    UniqueFd socket_;
    std::string key_;
    uint16_t next_id_ = 0;
};

void InstallStrategy(Link& link) {
    const AgentRule rules[] = {
        {.source = kInsideNetwork,
         .protocol = kProtocolTcp,
         .destination_ports = RulePorts::Only(kWebPort),
         .action = kActionPass},
        {.protocol = kProtocolTcp, .action = kActionIgnore | kActionAlert},
    };
    link.Ask(Request::LogIn, {EncodeLoginBody(Role::Commander)}, Reply::NeedMore);
    link.Ask(Request::TurnToCommander, {EncodePasswordBody("demo")}, Reply::Ok);
    link.Ask(Request::LoadFwFilter, EncodeFilterMessages({.name = "WebOnly"}, rules), Reply::NeedMore);
    link.Ask(Request::LoadFwProperties, EncodePropertyMessages({}), Reply::Ok);
}

void Run(std::string_view agent) {
    std::string problem;
    const auto keys = LoadSharedKeys(problem);
    const auto address = ParseAddress(agent);
    if (!keys || !address) throw std::runtime_error(keys ? "usage: demo-manager AGENT_ADDRESS" : problem);

    Link link(*address, keys->default_control_key);
    InstallStrategy(link);
    fmt::print("strategy installed\n");
    while (const auto alert = Decoded(DecodeAlertRecord, link.Receive(kForever).body)) {
        fmt::print("alert {} under strategy {}: {} to {} port {}\n", fmt::underlying(alert->id), alert->filter_name,
                   hostadtoa(alert->source), hostadtoa(alert->destination), alert->destination_port);
    }
}

}  // namespace
}  // namespace quorvane

int main(int argc, char** argv) try {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    quorvane::Run(argc == 2 ? argv[1] : "");
    return EXIT_SUCCESS;
} catch (const std::exception& error) {
    fmt::print(stderr, "demo-manager: {}\n", error.what());
    return EXIT_FAILURE;
}
