#include "agent/link/udp_link.h"

#include <array>

#include <fmt/printf.h>

#include "agent/link/agent_ports.h"
#include "common/trace.h"
#include "platform/socket.h"

namespace quorvane::agent {
namespace {

constexpr Milliseconds kPortCheckPeriod{1000};

}  // namespace

bool UdpLink::Start() {
    socket_ =
        OpenAgentPort(agent_.configuration, AgentPort::Udp, [](uint16_t port) { return OpenUdp({.port = port}); });
    port_ = agent_.configuration.Get().udp_port;
    agent_.state.udp_port = socket_ ? port_ : 0;
    if (!socket_) {
        PrintInfo("UDP-socket not initialized");
        return false;
    }
    thread_ = std::jthread(&UdpLink::UDP_Communication, this);
    return true;
}

void UdpLink::Stop() {
    if (thread_.joinable()) thread_.join();
    receivers_.Clear();
    {
        const std::lock_guard lock(mutex_);
        socket_.Reset();
    }
    agent_.state.udp_port = 0;
    if (port_moved_) port_moved_();
}

bool UdpLink::Qv_InsertToOut(ByteView datagram, Endpoint receiver) {
    if (trace_sent) {
        PrintInfo(
            fmt::sprintf("CR UDP Frame is sent,     len = %d t-%d", datagram.size(), agent_.clock.Uptime().count()));
    }
    const std::lock_guard lock(mutex_);
    return SendDatagram(socket_.Get(), receiver, datagram);
}

void UdpLink::UDP_Communication() {
    std::array<uint8_t, kLongestDatagram> buffer;
    while (WaitReadable(socket_.Get(), kPortCheckPeriod, &agent_.state.Stopping()) != IoResult::Stopped) {
        const auto datagram = ReceiveDatagram(socket_.Get(), buffer);
        if (datagram && datagram->size >= ReceiverTable::kShortestMessage && datagram->size <= kLongestDatagram) {
            Dispatch(ByteView(buffer).first(datagram->size), datagram->sender);
        }
        FollowConfiguredPort();
    }
}

// A manager can move the port. The driver exempts the port that the link holds, and learns of the move: a port that
// another program took first stays that program's, and unreachable from outside.
void UdpLink::FollowConfiguredPort() {
    const uint16_t port = agent_.configuration.Get().udp_port;
    if (std::exchange(port_, port) == port) return;
    UniqueFd socket = OpenUdp({.port = port});
    PrintInfo(socket ? "UDP-socket refreshed" : "UDP-socket not refreshed");
    if (!socket) return;
    {
        const std::lock_guard lock(mutex_);
        socket_ = std::move(socket);
    }
    agent_.state.udp_port = port;
    if (port_moved_) port_moved_();
}

void UdpLink::Dispatch(ByteView datagram, Endpoint sender) {
    if (trace_received) {
        PrintInfo(
            fmt::sprintf("CR UDP Frame is received, len = %d; t-%d  ", datagram.size(), agent_.clock.Uptime().count()));
    }
    receivers_.Dispatch(datagram, sender);
}

}  // namespace quorvane::agent
