#pragma once

#include <filesystem>
#include <optional>

#include "platform/address.h"
#include "platform/bytes.h"
#include "platform/unique_fd.h"
#include "platform/wakeup.h"

// Every socket made here is non-blocking, is not inherited by other programs and never raises SIGPIPE. A call that
// waits takes its limit and, if the caller wishes, a Wakeup that ends the wait early. Reasons are in errno.
namespace quorvane {

UniqueFd ListenTcp(Endpoint local, int backlog = 64);

// None, with EAGAIN, when nobody is waiting. Serves local listeners too.
UniqueFd Accept(int listener);

UniqueFd ConnectTcp(Endpoint remote, Milliseconds limit, const Wakeup* stop = nullptr, Endpoint local = {});

std::optional<Endpoint> LocalEndpoint(int socket);
std::optional<Endpoint> PeerEndpoint(int socket);

IoResult SendAll(int socket, ByteView bytes, Milliseconds limit, const Wakeup* stop = nullptr);

// Fills the whole buffer, however many segments that takes.
IoResult ReceiveExactly(int socket, MutableByteView buffer, Milliseconds limit, const Wakeup* stop = nullptr);

struct Received {
    IoResult result;
    size_t size = 0;
};

// Whatever has arrived, at least one byte; from a message socket, one message.
Received ReceiveSome(int socket, MutableByteView buffer, Milliseconds limit, const Wakeup* stop = nullptr);

// Ends both directions and wakes every thread that waits on the socket; the descriptor stays valid.
void ShutDownSocket(int socket);

UniqueFd OpenUdp(Endpoint local = {});

// Sends the payloads of one IP protocol and receives its datagrams with their IP header. What it sends may be
// fragmented on the way.
UniqueFd OpenRawIp(uint8_t protocol);

struct Datagram {
    Endpoint sender;
    size_t size;  // the whole datagram's, which is more than the buffer's if it was cut
};

// Neither waits.
bool SendDatagram(int socket, Endpoint receiver, ByteView bytes);
std::optional<Datagram> ReceiveDatagram(int socket, MutableByteView buffer);

enum class LocalKind { Stream, Messages };

// A Unix socket that only its owner can reach. It takes the place of any socket left at the path.
UniqueFd ListenLocal(const std::filesystem::path& path, LocalKind kind = LocalKind::Stream);
UniqueFd ConnectLocal(const std::filesystem::path& path, LocalKind kind = LocalKind::Stream);

// Whether the other end of a Unix socket runs as this process's user or as root.
bool PeerIsOwner(int socket);

}  // namespace quorvane
