#include "tests/support/lab/site.h"

namespace quorvane::test {

Site::Site() {
    Cable({inside, "eth0", "10.0.0.5/24"}, {gateway, "eth0", "10.0.0.1/24"});
    Cable({outside, "eth0", "192.0.2.9/24"}, {gateway, kFilteredCard, "192.0.2.1/24"});
    inside.Must("ip address add 10.0.0.6/24 dev eth0 && ip route add default via 10.0.0.1");
    outside.Must("ip route add 10.0.0.0/8 via 192.0.2.1");
    EnableRouting(gateway);
}

void EnableRouting(const Host& host) {
    host.Must("sysctl -qw net.ipv4.ip_forward=1");
}

}  // namespace quorvane::test
