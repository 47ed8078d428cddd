#include "tests/support/lab/traffic.h"

#include <algorithm>
#include <cerrno>
#include <random>
#include <system_error>

#include <fmt/format.h>

namespace quorvane::test {
namespace {

constexpr size_t kLargestDatagram = 65536;
constexpr Milliseconds kRetryPause{200};

Bytes Noise(size_t size) {
    Bytes bytes(size);
    std::ranges::generate(bytes, [random = std::minstd_rand(size)]() mutable { return random() >> 8; });
    return bytes;
}

void EchoStream(const UniqueFd& connection, const Wakeup& stop) {
    Bytes buffer(kLargestDatagram);
    for (;;) {
        const auto [result, size] = ReceiveSome(connection.Get(), buffer, kForever, &stop);
        if (result != IoResult::Done) return;
        if (SendAll(connection.Get(), std::span(buffer).first(size), kForever, &stop) != IoResult::Done) return;
    }
}

}  // namespace

EchoServer::EchoServer(const Host& host, uint16_t port)
    : listener_(host.In([&] {
          return ListenTcp({kAnyAddress, port}, 1024);
      })),
      datagrams_(host.In([&] {
          return OpenUdp({kAnyAddress, port});
      })) {
    if (!listener_ || !datagrams_) throw std::system_error(errno, std::generic_category(), "starting an echo server");
    tcp_thread_ = std::jthread([this] { AcceptConnections(); });
    udp_thread_ = std::jthread([this] { EchoDatagrams(); });
}

EchoServer::~EchoServer() {
    stop_.Set();
}

std::vector<Endpoint> EchoServer::Peers() const {
    const std::lock_guard lock(mutex_);
    return peers_;
}

void EchoServer::Note(Endpoint peer) {
    const std::lock_guard lock(mutex_);
    peers_.push_back(peer);
}

void EchoServer::AcceptConnections() {
    std::vector<std::jthread> sessions;
    while (WaitReadable(listener_.Get(), kForever, &stop_) == IoResult::Done) {
        UniqueFd connection = Accept(listener_.Get());
        if (!connection) continue;
        Note(PeerEndpoint(connection.Get()).value_or(Endpoint()));
        sessions.emplace_back([this](UniqueFd own) { EchoStream(own, stop_); }, std::move(connection));
    }
}

void EchoServer::EchoDatagrams() {
    Bytes buffer(kLargestDatagram);
    while (WaitReadable(datagrams_.Get(), kForever, &stop_) == IoResult::Done) {
        if (const auto datagram = ReceiveDatagram(datagrams_.Get(), buffer)) {
            Note(datagram->sender);
            SendDatagram(datagrams_.Get(), datagram->sender, std::span(buffer).first(datagram->size));
        }
    }
}

bool TcpEchoes(const Host& from, Endpoint server, size_t size, Endpoint source) {
    const UniqueFd connection = from.In([&] { return ConnectTcp(server, kToPass, nullptr, source); });
    if (!connection) return false;
    const Bytes sent = Noise(size);
    Bytes received(size);
    const std::jthread sender([&] { SendAll(connection.Get(), sent, kToPass); });
    return ReceiveExactly(connection.Get(), received, kToPass) == IoResult::Done && received == sent;
}

bool UdpEchoes(const Host& from, Endpoint server, size_t size, Endpoint source, Milliseconds limit) {
    const UniqueFd socket = from.In([&] { return OpenUdp(source); });
    const Bytes sent = Noise(size);
    Bytes received(kLargestDatagram);
    for (const Deadline deadline(limit); socket && !deadline.Passed();) {
        SendDatagram(socket.Get(), server, sent);
        if (const auto [result, count] = ReceiveSome(socket.Get(), received, kRetryPause); result == IoResult::Done) {
            return std::ranges::equal(std::span(received).first(count), sent);
        }
    }
    return false;
}

bool TcpIsDropped(const Host& from, Endpoint server, Endpoint source) {
    return from.In([&] { return !ConnectTcp(server, kToBeRefused, nullptr, source) && errno == ETIMEDOUT; });
}

bool Pings(const Host& from, uint32_t address, Milliseconds limit) {
    for (const Deadline deadline(limit); !deadline.Passed();) {
        if (from.Run(fmt::format("ping -n -q -c 1 -W 0.4 {}", hostadtoa(address)))) return true;
    }
    return false;
}

}  // namespace quorvane::test
