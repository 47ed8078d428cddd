#include "agent/auth/udp_requests.h"

#include <fmt/printf.h>

#include "agent/auth/method_plugin.h"
#include "agent/auth/user_list.h"
#include "platform/net/net_error.h"
#include "platform/net/netlink.h"
#include "platform/net/takeover.h"
#include "protocol/auth_messages.h"
#include "protocol/ip.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {
namespace {

// Gives the client time to start listening, and keeps a stranger from trying names quickly.
constexpr Milliseconds kAnswerDelay{500};

constexpr uint32_t kLoopbackNetwork = Ipv4(127, 0, 0, 0);
constexpr uint32_t kLoopbackMask = Ipv4(255, 0, 0, 0);

constexpr int kLogoutConfirmations = 4;
constexpr Milliseconds kConfirmationPause{100};

// Those of the filtered card come first, for that is the side the client is on.
std::vector<uint32_t> GetAdapterAddresses() try {
    Netlink kernel;
    const int filtered = kernel.FindInterface(kTapName).value_or(Interface()).index;
    std::vector<OwnAddress> own = kernel.OwnAddresses();
    std::stable_partition(own.begin(), own.end(),
                          [&](const OwnAddress& one) { return one.interface_index == filtered; });
    std::vector<uint32_t> addresses;
    for (const auto& [card, address] : own) {
        if ((address & kLoopbackMask) != kLoopbackNetwork) addresses.push_back(address);
    }
    return addresses;
} catch (const NetError&) {
    return {};
}

AuthUdpReply ReplyTo(const AuthRequest& request) {
    std::vector<uint32_t> addresses = GetAdapterAddresses();
    if (const std::optional<uint32_t> preferred = PreferredAgentAddress())
        addresses.insert(addresses.begin(), *preferred);
    AuthUdpReply reply{.session = request.session};
    std::copy_n(addresses.begin(), std::min(addresses.size(), reply.addresses.size()), reply.addresses.begin());
    return reply;
}

std::string MutexNameOf(uint32_t client) {
    return fmt::format("AUKM*{}", static_cast<int32_t>(__builtin_bswap32(client)));
}

}  // namespace

void UdpRequests::CheckAuthentFrame(const FwEventRecord& event) {
    const FrameInfo& frame = event.frame;
    if (frame.protocol != kProtocolUdp || frame.destination_port != kAuthRequestPort) return;
    const std::optional<AuthUdpRequest> asked = Decoded(DecodeAuthUdpRequest, event.payload);
    if (!asked) return;
    // An answer sent to the request port would be taken for a request.
    const uint16_t port = frame.source_port == kAuthRequestPort ? kDefaultAgentUdpPort : frame.source_port;
    StartAuthentUdp({.client = {frame.source, port},
                     .user = asked->user.substr(0, kUserNameSize - 1),
                     .method = static_cast<uint16_t>(asked->kind),
                     .session = asked->counter});
}

void UdpRequests::MakeAuthentRequest(const UserGrant& grant) {
    if (grant.answer_port == 0) return;
    StartAuthentUdp({.client = {grant.address, grant.answer_port},
                     .method = static_cast<uint16_t>(AuthRequestKind::Invitation),
                     .session = grant.request_counter});
}

void UdpRequests::StartAuthentUdp(const AuthRequest& request) {
    if (!state_.AgentServes(Facility::Authentication)) return;
    threads_.Start(request.client.address, [this, request] {
        Trace(request, fmt::sprintf("Received request(port%d)", request.client.port));
        if (request.method == static_cast<uint16_t>(AuthRequestKind::Logout)) {
            LogOut(request);
        } else {
            AuthentUdpRequest(request);
        }
    });
}

void UdpRequests::AuthentUdpRequest(AuthRequest request) {
    ScopedHandle only_request;
    if (CreateCommonMutexSemaphore(MutexNameOf(request.client.address), only_request.Out()) != CreateResult::Created) {
        return Trace(request, "Received excess UDP-request !");
    }
    if (!state_.Pause(kAnswerDelay)) return;
    const std::optional<std::filesystem::path> plugin = FindPlugin(kOneTimePasswordMethod, request);
    if (!plugin) return;
    const AuthUdpReply reply = ReplyTo(request);
    if (reply.addresses.front() == 0) return Trace(request, "Authent.failed - IP adapters not founded");
    Trace(request, fmt::format("First 3 Ip: {} {} {}", hostadtoa(reply.addresses[0]), hostadtoa(reply.addresses[1]),
                               hostadtoa(reply.addresses[2])));

    CallPlugin(*plugin, "AuthentFirstUdpAnswer", request);
    only_request.Close();
    if (request.status == AuthStatus::UnknownUser) Trace(request, "Is not found in the file the name of the user ");
    if (request.status == AuthStatus::PluginMissing) Trace(request, "Authentication DLL not Founded ");
    if (request.status != AuthStatus::Passed) return;
    const bool sent = link_.Qv_InsertToOut(Encoded(EncodeAuthUdpReply, reply), request.client);
    Trace(request, sent ? fmt::sprintf("( Used Port %d)", request.client.port)
                        : "Error in Qv_InsertToOut(), UDP- answer was not sent");
}

void UdpRequests::LogOut(const AuthRequest& request) {
    // The rules go first, so that the confirmation is true when it arrives.
    rules_.RemoveUserRules(request.client.address);
    bool sent = false;
    for (int copy = 0; copy < kLogoutConfirmations && state_.Pause(copy == 0 ? kAnswerDelay : kConfirmationPause);
         ++copy) {
        sent = link_.Qv_InsertToOut(LogoutConfirmation(request.client.address), request.client) || sent;
    }
    Trace(request, sent ? fmt::sprintf("LOGOUT confirmation to (Port%d)", request.client.port)
                        : "Error in Qv_InsertToOut(), UDP-LOGOUT confirmation not sent");
}

}  // namespace quorvane::agent
