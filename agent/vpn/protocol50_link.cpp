#include "agent/vpn/protocol50_link.h"

#include <array>
#include <cerrno>

#include "platform/socket.h"
#include "protocol/ip.h"

namespace quorvane::agent {
namespace {

constexpr Milliseconds kLongestWait{1000};
constexpr uint8_t kHeaderWordsMask = 0x0F;

// Any other error is about one datagram or one route.
bool BreaksSocket(int error) {
    return error == EBADF || error == ENOTSOCK || error == ECONNABORTED || error == EPIPE;
}

}  // namespace

std::optional<ByteView> MessageIn(ByteView ip_datagram) {
    ByteReader in(ip_datagram);
    in.Skip((ByteReader(ip_datagram).U8() & kHeaderWordsMask) * sizeof(uint32_t));
    if (in.Remaining() < ReceiverTable::kShortestMessage) return std::nullopt;
    return in.Rest();
}

bool Protocol50Link::Open() {
    UniqueFd socket = OpenRawIp(kProtocolIpsec);
    if (!socket) return false;
    socket_ = std::make_shared<const UniqueFd>(std::move(socket));
    return true;
}

void Protocol50Link::Halt() {
    output_.Close();
    halted_.Set();
}

void Protocol50Link::IN_Prot_50_Communication() {
    std::array<uint8_t, kLongestDatagram> buffer;
    while (output_.IsOpen()) {
        const Socket socket = CurrentSocket();
        const std::optional<Datagram> datagram = ReceiveDatagram(socket->Get(), buffer);
        if (!datagram) {
            RefreshIfBroken(socket, errno);
            WaitReadable(CurrentSocket()->Get(), kLongestWait, &halted_);
        } else if (datagram->size <= buffer.size()) {
            const std::optional<ByteView> message = MessageIn(ByteView(buffer).first(datagram->size));
            if (!message) continue;
            trace_.Frame(trace_.received, "CR Prot_50 Frame is received, len = %d; t-%d  ", message->size());
            receivers_.Dispatch(*message, datagram->sender);
        }
    }
}

void Protocol50Link::OUT_Prot_50_Communication() {
    while (output_.IsOpen()) {
        const std::optional<Outgoing> outgoing = output_.Pop(kLongestWait);
        if (!outgoing) continue;
        // It does not wait for room in the socket: a partner that answers no ARP would hold up all the others.
        const Socket socket = CurrentSocket();
        if (!SendDatagram(socket->Get(), {outgoing->partner}, outgoing->message)) RefreshIfBroken(socket, errno);
        trace_.Frame(trace_.sent, "CR Prot_50 Frame is sent,     len = %d t-%d", outgoing->message.size());
    }
}

Protocol50Link::Socket Protocol50Link::CurrentSocket() {
    const std::lock_guard lock(mutex_);
    return socket_;
}

void Protocol50Link::RefreshIfBroken(const Socket& socket, int error) {
    if (!BreaksSocket(error)) return;
    const std::lock_guard lock(mutex_);
    if (socket == socket_) PrintInfo(Open() ? "Prot_50-socket is refreshed" : "Prot_50-socket is not refreshed");
}

}  // namespace quorvane::agent
