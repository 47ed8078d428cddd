#include "tests/support/driver/wire.h"

#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <stdexcept>

#include "platform/net/netlink.h"
#include "tests/support/driver/packets.h"

namespace quorvane::test {

MacAddress HardwareOf(const Host& host, const std::string& card) {
    return host.In([&] { return Netlink().RequireCard(card).hardware; });
}

void PutOnWire(const Host& host, const std::string& card, MacAddress destination, const Bytes& frame, int times) {
    PutOnWire(host, card, destination, std::vector<Bytes>(times, frame));
}

void PutOnWire(const Host& host, const std::string& card, MacAddress destination, const std::vector<Bytes>& frames) {
    const Host::Visit visit(host);
    const UniqueFd wire(socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0));
    const sockaddr_ll to{.sll_family = AF_PACKET, .sll_ifindex = static_cast<int>(if_nametoindex(card.c_str()))};
    for (const Bytes& frame : frames) {
        const Bytes addressed = Patched(frame, 0, ToBytes(destination));
        const auto* address = reinterpret_cast<const sockaddr*>(&to);
        if (sendto(wire.Get(), addressed.data(), addressed.size(), 0, address, sizeof to) <= 0) {
            throw std::runtime_error("cannot send on " + card);
        }
    }
}

}  // namespace quorvane::test
