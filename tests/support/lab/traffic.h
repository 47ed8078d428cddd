#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "tests/support/lab/host.h"

namespace quorvane::test {

// Sends back whatever arrives on a port, by TCP and by UDP. It is listening when the constructor returns.
class EchoServer {
public:
    EchoServer(const Host& host, uint16_t port);
    ~EchoServer();

    // The senders of all connections and datagrams so far, as this host saw them.
    std::vector<Endpoint> Peers() const;

private:
    void AcceptConnections();
    void EchoDatagrams();
    void Note(Endpoint peer);

    UniqueFd listener_;
    UniqueFd datagrams_;
    Wakeup stop_;
    mutable std::mutex mutex_;
    std::vector<Endpoint> peers_;
    std::jthread tcp_thread_;
    std::jthread udp_thread_;
};

// How long to wait for traffic that should get through. Only a failing test waits it out.
constexpr Milliseconds kToPass{30000};

// How long to watch traffic that should not get through.
constexpr Milliseconds kToBeRefused{400};

// Whether `size` bytes make it to an EchoServer and back unchanged.
bool TcpEchoes(const Host& from, Endpoint server, size_t size = 1000, Endpoint source = {});
bool UdpEchoes(const Host& from, Endpoint server, size_t size = 100, Endpoint source = {},
               Milliseconds limit = kToPass);

// Whether an attempt to connect meets only silence, as one through a firewall that drops it does.
bool TcpIsDropped(const Host& from, Endpoint server, Endpoint source = {});

bool Pings(const Host& from, uint32_t address, Milliseconds limit = kToPass);

}  // namespace quorvane::test
