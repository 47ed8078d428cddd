#include "platform/socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

namespace quorvane {
namespace {

constexpr int kSocketFlags = SOCK_NONBLOCK | SOCK_CLOEXEC;
constexpr int kRawBufferSize = 2 << 20;

UniqueFd NewSocket(int family, int type, int protocol = 0) {
    return UniqueFd(socket(family, type | kSocketFlags, protocol));
}

UniqueFd NewLocalSocket(LocalKind kind) {
    return NewSocket(AF_UNIX, kind == LocalKind::Stream ? SOCK_STREAM : SOCK_SEQPACKET);
}

UniqueFd KeptIf(bool usable, UniqueFd& socket) {
    return usable ? std::move(socket) : UniqueFd();
}

bool SetOption(const UniqueFd& socket, int level, int option, int value) {
    return setsockopt(socket.Get(), level, option, &value, sizeof value) == 0;
}

sockaddr_in ToSockaddr(Endpoint endpoint) {
    return {.sin_family = AF_INET, .sin_port = htons(endpoint.port), .sin_addr = {htonl(endpoint.address)}};
}

Endpoint ToEndpoint(const sockaddr_in& address) {
    return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

using Attach = int (*)(int, const sockaddr*, socklen_t);  // bind or connect

bool AttachTo(Attach attach, const UniqueFd& socket, Endpoint endpoint) {
    const sockaddr_in address = ToSockaddr(endpoint);
    return attach(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// A socket address holds 107 bytes, so the folder is named by a descriptor and may be as deep as it likes.
bool AttachTo(Attach attach, const UniqueFd& socket, const std::filesystem::path& path) {
    const UniqueFd folder(open(path.parent_path().c_str(), O_PATH | O_CLOEXEC));
    if (!folder) return false;
    sockaddr_un address{.sun_family = AF_UNIX};
    fmt::format_to_n(address.sun_path, sizeof address.sun_path - 1, "/proc/self/fd/{}/{}", folder.Get(),
                     path.filename().string());
    return attach(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

std::optional<Endpoint> EndpointBy(int (*query)(int, sockaddr*, socklen_t*), int socket) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (query(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0 || address.sin_family != AF_INET) return {};
    return ToEndpoint(address);
}

bool IsTransient(int error) {
    return error == EAGAIN || error == EINTR;
}

}  // namespace

UniqueFd ListenTcp(Endpoint local, int backlog) {
    UniqueFd socket = NewSocket(AF_INET, SOCK_STREAM);
    return KeptIf(socket && SetOption(socket, SOL_SOCKET, SO_REUSEADDR, 1) &&
                      SetOption(socket, IPPROTO_TCP, TCP_NODELAY, 1) && AttachTo(bind, socket, local) &&
                      listen(socket.Get(), backlog) == 0,
                  socket);
}

UniqueFd Accept(int listener) {
    return UniqueFd(TEMP_FAILURE_RETRY(accept4(listener, nullptr, nullptr, kSocketFlags)));
}

UniqueFd ConnectTcp(Endpoint remote, Milliseconds limit, const Wakeup* stop, Endpoint local) {
    UniqueFd socket = NewSocket(AF_INET, SOCK_STREAM);
    // Messages are written whole, so holding one back for the next only adds delay.
    if (!socket || !SetOption(socket, IPPROTO_TCP, TCP_NODELAY, 1)) return {};
    if (local != Endpoint() && !(SetOption(socket, SOL_SOCKET, SO_REUSEADDR, 1) && AttachTo(bind, socket, local))) {
        return {};
    }
    if (!AttachTo(connect, socket, remote) && errno != EINPROGRESS) return {};
    if (WaitWritable(socket.Get(), limit, stop) != IoResult::Done) return {};

    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return {};
    errno = error;
    return KeptIf(error == 0, socket);
}

std::optional<Endpoint> LocalEndpoint(int socket) {
    return EndpointBy(getsockname, socket);
}

std::optional<Endpoint> PeerEndpoint(int socket) {
    return EndpointBy(getpeername, socket);
}

IoResult SendAll(int socket, ByteView bytes, Milliseconds limit, const Wakeup* stop) {
    const Deadline deadline(limit);
    while (!bytes.empty()) {
        const ssize_t count = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count >= 0) {
            bytes = bytes.subspan(count);
            continue;
        }
        if (!IsTransient(errno)) return errno == EPIPE ? IoResult::Closed : IoResult::Failed;
        if (const IoResult wait = WaitWritable(socket, deadline.Left(), stop); wait != IoResult::Done) return wait;
    }
    return IoResult::Done;
}

Received ReceiveSome(int socket, MutableByteView buffer, Milliseconds limit, const Wakeup* stop) {
    const Deadline deadline(limit);
    for (;;) {
        // The wait comes first, so that a peer who never pauses cannot outlast the stop signal.
        if (const IoResult wait = WaitReadable(socket, deadline.Left(), stop); wait != IoResult::Done) return {wait};
        const ssize_t count = recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (count > 0) return {IoResult::Done, static_cast<size_t>(count)};
        if (count == 0) return {IoResult::Closed};
        if (!IsTransient(errno)) return {IoResult::Failed};
    }
}

IoResult ReceiveExactly(int socket, MutableByteView buffer, Milliseconds limit, const Wakeup* stop) {
    const Deadline deadline(limit);
    while (!buffer.empty()) {
        const auto [result, size] = ReceiveSome(socket, buffer, deadline.Left(), stop);
        if (result != IoResult::Done) return result;
        buffer = buffer.subspan(size);
    }
    return IoResult::Done;
}

void ShutDownSocket(int socket) {
    shutdown(socket, SHUT_RDWR);
}

UniqueFd OpenUdp(Endpoint local) {
    UniqueFd socket = NewSocket(AF_INET, SOCK_DGRAM);
    return KeptIf(socket && AttachTo(bind, socket, local), socket);
}

UniqueFd OpenRawIp(uint8_t protocol) {
    UniqueFd socket = NewSocket(AF_INET, SOCK_RAW, protocol);
    if (!socket) return {};
    // This one socket carries the bursts of many connections. Where it may not grow, the usual size still works.
    SetOption(socket, SOL_SOCKET, SO_RCVBUFFORCE, kRawBufferSize);
    SetOption(socket, SOL_SOCKET, SO_SNDBUFFORCE, kRawBufferSize);
    return KeptIf(SetOption(socket, IPPROTO_IP, IP_MTU_DISCOVER, IP_PMTUDISC_DONT), socket);
}

bool SendDatagram(int socket, Endpoint receiver, ByteView bytes) {
    const sockaddr_in address = ToSockaddr(receiver);
    return TEMP_FAILURE_RETRY(sendto(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                                     reinterpret_cast<const sockaddr*>(&address), sizeof address)) >= 0;
}

std::optional<Datagram> ReceiveDatagram(int socket, MutableByteView buffer) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    const ssize_t count = TEMP_FAILURE_RETRY(
        recvfrom(socket, buffer.data(), buffer.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&address), &size));
    if (count < 0) return std::nullopt;
    return Datagram{ToEndpoint(address), static_cast<size_t>(count)};
}

UniqueFd ListenLocal(const std::filesystem::path& path, LocalKind kind) {
    UniqueFd socket = NewLocalSocket(kind);
    std::error_code ignored;
    if (std::filesystem::is_socket(path, ignored)) unlink(path.c_str());
    // The file takes the socket's mode, so there is no moment at which others could connect.
    return KeptIf(socket && fchmod(socket.Get(), S_IRUSR | S_IWUSR) == 0 && AttachTo(bind, socket, path) &&
                      listen(socket.Get(), SOMAXCONN) == 0,
                  socket);
}

UniqueFd ConnectLocal(const std::filesystem::path& path, LocalKind kind) {
    UniqueFd socket = NewLocalSocket(kind);
    return KeptIf(socket && AttachTo(connect, socket, path), socket);
}

bool PeerIsOwner(int socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && (peer.uid == 0 || peer.uid == geteuid());
}

}  // namespace quorvane
