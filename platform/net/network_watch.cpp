#include "platform/net/network_watch.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include "platform/net/net_error.h"

namespace quorvane {

NetworkWatch::NetworkWatch() : socket_(socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE)) {
    const sockaddr_nl groups{.nl_family = AF_NETLINK,
                             .nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE};
    Require(socket_ && bind(Fd(), reinterpret_cast<const sockaddr*>(&groups), sizeof groups) == 0,
            "watch the machine's addresses and routes");
}

void NetworkWatch::Clear() const {
    char ignored = 0;
    while (recv(Fd(), &ignored, sizeof ignored, 0) > 0 || errno == ENOBUFS) {
    }
}

}  // namespace quorvane
