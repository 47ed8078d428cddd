#include "platform/net/card_socket.h"

#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>

#include <cstring>

#include <fmt/format.h>

#include "platform/net/net_error.h"
#include "platform/program_names.h"
#include "platform/system_log.h"

namespace quorvane {
namespace {

// Frames wait here while the agent catches up with its events.
constexpr int kBufferBytes = 8 * 1024 * 1024;

// A card that refuses every frame must not fill the log.
constexpr Milliseconds kReportPeriod = std::chrono::minutes(1);

template <typename T>
bool SetOption(int socket, int level, int name, const T& value) {
    return setsockopt(socket, level, name, &value, sizeof value) == 0;
}

// The kernel takes the tag out of a frame before a packet socket sees it, so only a filter can tell.
bool RefuseVlanFrames(int socket) {
    constexpr uint32_t kTagPresent = static_cast<uint32_t>(SKF_AD_OFF + SKF_AD_VLAN_TAG_PRESENT);
    constexpr uint32_t kWholeFrame = 0xFFFFFFFF, kNothing = 0;
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kTagPresent),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, kWholeFrame),
        BPF_STMT(BPF_RET | BPF_K, kNothing),
    };
    return SetOption(socket, SOL_SOCKET, SO_ATTACH_FILTER, sock_fprog{std::size(program), program});
}

// Only the machine's real root may exceed its limit; in a container the limit has to do.
bool Enlarge(int socket, int beyond_limit, int within_limit) {
    return SetOption(socket, SOL_SOCKET, beyond_limit, kBufferBytes) ||
           SetOption(socket, SOL_SOCKET, within_limit, kBufferBytes);
}

}  // namespace

void CardSocket::Messages::Set(size_t number, const FrameVector& vector) {
    vectors[number] = vector;
    headers[number] = {.msg_hdr = {.msg_iov = vectors[number].data(), .msg_iovlen = vector.size()}};
}

// Without a protocol the socket receives nothing until it is bound, by when it is fully set up.
CardSocket::CardSocket(int interface_index) : socket_(socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
    constexpr int kOn = 1;
    const packet_mreq all_multicast{.mr_ifindex = interface_index, .mr_type = PACKET_MR_ALLMULTI};
    const sockaddr_ll card{.sll_family = AF_PACKET, .sll_protocol = htons(ETH_P_ALL), .sll_ifindex = interface_index};
    Require(socket_ && SetOption(Fd(), SOL_PACKET, PACKET_VNET_HDR, kOn) &&
                SetOption(Fd(), SOL_PACKET, PACKET_IGNORE_OUTGOING, kOn) &&
                SetOption(Fd(), SOL_PACKET, PACKET_ADD_MEMBERSHIP, all_multicast) && RefuseVlanFrames(Fd()) &&
                Enlarge(Fd(), SO_RCVBUFFORCE, SO_RCVBUF) && Enlarge(Fd(), SO_SNDBUFFORCE, SO_SNDBUF) &&
                bind(Fd(), reinterpret_cast<const sockaddr*>(&card), sizeof card) == 0,
            "open a packet socket on the card");
    for (size_t i = 0; i < FrameBuffers::kCount; ++i) incoming_.Set(i, buffers_.Place(i));
}

std::span<const OffloadedFrame> CardSocket::Read() {
    const int count = std::max(0, recvmmsg(Fd(), incoming_.headers.data(), FrameBuffers::kCount, 0, nullptr));
    for (int i = 0; i < count; ++i) buffers_.Filled(i, incoming_.headers[i].msg_len);
    return buffers_.First(count);
}

void CardSocket::Write(std::span<const OffloadedFrame> frames) {
    while (!frames.empty()) {
        const size_t count = std::min(frames.size(), FrameBuffers::kCount);
        for (size_t i = 0; i < count; ++i) outgoing_.Set(i, VectorOf(frames[i]));
        const int sent = sendmmsg(Fd(), outgoing_.headers.data(), count, 0);
        // Only the first frame's failure is reported. It is passed over, and the others have their turn.
        if (sent < 0) CountUnsent(errno);
        frames = frames.subspan(std::max(sent, 1));
    }
}

// A frame that the card refuses is lost as on a wire, but not unseen: the log tells how many, and why.
void CardSocket::CountUnsent(int error) {
    ++unsent_;
    const Milliseconds now = SystemClock().Uptime();
    if (now < next_report_) return;
    next_report_ = now + kReportPeriod;
    WriteSystemLog(Severity::Warning, ProgramFileName(Program::Driver),
                   fmt::format("The card refused {} frames so far, the last: {}.", unsent_, std::strerror(error)));
}

}  // namespace quorvane
