#include "platform/net/netlink.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <net/if_arp.h>

#include <algorithm>
#include <cstring>

#include <netlink/route/addr.h>
#include <netlink/route/link.h>
#include <netlink/route/route.h>

#include "platform/net/net_error.h"

namespace quorvane {
namespace {

template <typename T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

void Check(int result, std::string_view attempt) {
    if (result < 0) throw NetError(attempt, nl_geterror(result));
}

std::string TextOf(const nl_addr* address) {
    if (address == nullptr) return {};
    if (nl_addr_get_len(address) == 0) return nl_addr_get_family(address) == AF_INET6 ? "::/0" : "0.0.0.0/0";
    char text[INET6_ADDRSTRLEN + sizeof "/128"];
    return nl_addr2str(address, text, sizeof text);
}

Owned<nl_addr> Parse(const std::string& text) {
    nl_addr* address = nullptr;
    const int family = text.find(':') != std::string::npos ? AF_INET6 : AF_INET;
    Check(nl_addr_parse(text.c_str(), family, &address), "understand the address " + text);
    return {address, nl_addr_put};
}

template <typename Object, typename Visitor>
void VisitCache(nl_cache* cache, Visitor visit) {
    const Owned<nl_cache> owner(cache, nl_cache_free);
    for (nl_object* object = nl_cache_get_first(cache); object != nullptr; object = nl_cache_get_next(object)) {
        visit(reinterpret_cast<Object*>(object));
    }
}

template <typename Visitor>
void ForEachAddress(nl_sock* socket, Visitor visit) {
    nl_cache* cache = nullptr;
    Check(rtnl_addr_alloc_cache(socket, &cache), "list the addresses");
    VisitCache<rtnl_addr>(cache, visit);
}

template <typename Visitor>
void ForEachRoute(nl_sock* socket, Visitor visit) {
    nl_cache* cache = nullptr;
    Check(rtnl_route_alloc_cache(socket, AF_UNSPEC, 0, &cache), "list the routes");
    VisitCache<rtnl_route>(cache, visit);
}

// Link-local and autoconfigured IPv6 addresses come back by themselves.
bool IsConfigured(rtnl_addr* address) {
    if (rtnl_addr_get_family(address) == AF_INET) return true;
    return rtnl_addr_get_family(address) == AF_INET6 && rtnl_addr_get_scope(address) == RT_SCOPE_UNIVERSE &&
           (rtnl_addr_get_flags(address) & IFA_F_PERMANENT) != 0;
}

bool IsConfigured(rtnl_route* route) {
    const int family = rtnl_route_get_family(route), protocol = rtnl_route_get_protocol(route);
    return (family == AF_INET || family == AF_INET6) && rtnl_route_get_type(route) == RTN_UNICAST &&
           protocol != RTPROT_KERNEL && protocol != RTPROT_RA && rtnl_route_get_nnexthops(route) == 1;
}

Owned<rtnl_link> LinkWithIndex(int index) {
    Owned<rtnl_link> link(rtnl_link_alloc(), rtnl_link_put);
    rtnl_link_set_ifindex(link.get(), index);
    return link;
}

}  // namespace

Netlink::Netlink() : socket_(nl_socket_alloc(), nl_socket_free) {
    Check(socket_ ? nl_connect(socket_.get(), NETLINK_ROUTE) : -NLE_NOMEM, "reach the kernel's routing tables");
}

std::optional<Interface> Netlink::FindInterface(const std::string& name) {
    if (name.empty() || name.size() >= IFNAMSIZ) return std::nullopt;
    rtnl_link* link = nullptr;
    const int result = rtnl_link_get_kernel(socket_.get(), 0, name.c_str(), &link);
    if (result == -NLE_NODEV || result == -NLE_OBJ_NOTFOUND) return std::nullopt;
    Check(result, "look up the interface " + name);
    const Owned<rtnl_link> owner(link, rtnl_link_put);

    Interface interface { .index = rtnl_link_get_ifindex(link), .mtu = rtnl_link_get_mtu(link) };
    const nl_addr* hardware = rtnl_link_get_addr(link);
    interface.is_ethernet = rtnl_link_get_arptype(link) == ARPHRD_ETHER && hardware != nullptr &&
                            nl_addr_get_len(hardware) == interface.hardware.size();
    if (interface.is_ethernet) {
        std::memcpy(interface.hardware.data(), nl_addr_get_binary_addr(hardware), interface.hardware.size());
    }
    return interface;
}

Interface Netlink::RequireCard(const std::string& name) {
    const std::optional<Interface> interface = FindInterface(name);
    if (!interface) throw NetError("use the card " + name, "there is no such interface");
    if (!interface->is_ethernet) throw NetError("use the card " + name, "it has no Ethernet headers");
    return *interface;
}

void Netlink::Reshape(const Interface& interface, unsigned queue_length) {
    const Owned<rtnl_link> link = LinkWithIndex(interface.index);
    const Owned<nl_addr> hardware(nl_addr_build(AF_LLC, interface.hardware.data(), interface.hardware.size()),
                                  nl_addr_put);
    rtnl_link_set_addr(link.get(), hardware.get());
    rtnl_link_set_mtu(link.get(), interface.mtu);
    rtnl_link_set_txqlen(link.get(), queue_length);
    Check(rtnl_link_change(socket_.get(), link.get(), link.get(), 0), "set the hardware address and MTU");
}

void Netlink::BringUp(int index) {
    const Owned<rtnl_link> link = LinkWithIndex(index), change = LinkWithIndex(index);
    rtnl_link_set_flags(change.get(), IFF_UP);
    Check(rtnl_link_change(socket_.get(), link.get(), change.get(), 0), "bring the interface up");
}

void Netlink::RemoveInterface(int index) {
    Check(rtnl_link_delete(socket_.get(), LinkWithIndex(index).get()), "remove the interface");
}

std::vector<OwnAddress> Netlink::OwnAddresses() {
    std::vector<OwnAddress> addresses;
    ForEachAddress(socket_.get(), [&](rtnl_addr* address) {
        if (rtnl_addr_get_family(address) != AF_INET) return;
        uint32_t value = 0;
        std::memcpy(&value, nl_addr_get_binary_addr(rtnl_addr_get_local(address)), sizeof value);
        addresses.push_back({rtnl_addr_get_ifindex(address), ntohl(value)});
    });
    return addresses;
}

InterfaceSetup Netlink::ReadSetup(int index) {
    InterfaceSetup setup;
    ForEachAddress(socket_.get(), [&](rtnl_addr* address) {
        if (rtnl_addr_get_ifindex(address) != index || !IsConfigured(address)) return;
        setup.addresses.push_back({.local = TextOf(rtnl_addr_get_local(address)),
                                   .peer = TextOf(rtnl_addr_get_peer(address)),
                                   .broadcast = TextOf(rtnl_addr_get_broadcast(address)),
                                   .scope = static_cast<uint32_t>(rtnl_addr_get_scope(address))});
    });
    ForEachRoute(socket_.get(), [&](rtnl_route* route) {
        if (!IsConfigured(route)) return;
        rtnl_nexthop* hop = rtnl_route_nexthop_n(route, 0);
        if (rtnl_route_nh_get_ifindex(hop) != index) return;
        setup.routes.push_back({.destination = TextOf(rtnl_route_get_dst(route)),
                                .gateway = TextOf(rtnl_route_nh_get_gateway(hop)),
                                .source = TextOf(rtnl_route_get_pref_src(route)),
                                .table = rtnl_route_get_table(route),
                                .metric = rtnl_route_get_priority(route),
                                .scope = rtnl_route_get_scope(route),
                                .protocol = rtnl_route_get_protocol(route),
                                .on_link = (rtnl_route_get_flags(route) & RTNH_F_ONLINK) != 0});
        rtnl_route_get_metric(route, RTAX_MTU, &setup.routes.back().mtu);
    });
    // A gateway must be within reach before a route can lead through it.
    std::stable_partition(setup.routes.begin(), setup.routes.end(),
                          [](const InterfaceRoute& route) { return route.gateway.empty(); });
    return setup;
}

void Netlink::ApplySetup(int index, const InterfaceSetup& setup) {
    for (const InterfaceAddress& address : setup.addresses) AddAddress(index, address);
    for (const InterfaceRoute& route : setup.routes) AddRoute(index, route);
}

void Netlink::RemoveIpv4Addresses(int index) {
    ForEachAddress(socket_.get(), [&](rtnl_addr* address) {
        if (rtnl_addr_get_ifindex(address) != index || rtnl_addr_get_family(address) != AF_INET) return;
        // A secondary address has already gone with its primary.
        const int result = rtnl_addr_delete(socket_.get(), address, 0);
        if (result != -NLE_NOADDR) Check(result, "remove the address " + TextOf(rtnl_addr_get_local(address)));
    });
}

void Netlink::AddAddress(int index, const InterfaceAddress& address) {
    const Owned<rtnl_addr> request(rtnl_addr_alloc(), rtnl_addr_put);
    rtnl_addr_set_ifindex(request.get(), index);
    rtnl_addr_set_local(request.get(), Parse(address.local).get());
    if (!address.peer.empty()) rtnl_addr_set_peer(request.get(), Parse(address.peer).get());
    if (!address.broadcast.empty()) rtnl_addr_set_broadcast(request.get(), Parse(address.broadcast).get());
    rtnl_addr_set_scope(request.get(), static_cast<int>(address.scope));
    Check(rtnl_addr_add(socket_.get(), request.get(), NLM_F_REPLACE), "add the address " + address.local);
}

void Netlink::AddRoute(int index, const InterfaceRoute& route) {
    const Owned<rtnl_route> request(rtnl_route_alloc(), rtnl_route_put);
    rtnl_route_set_dst(request.get(), Parse(route.destination).get());
    if (!route.source.empty()) rtnl_route_set_pref_src(request.get(), Parse(route.source).get());
    rtnl_route_set_table(request.get(), route.table);
    rtnl_route_set_priority(request.get(), route.metric);
    rtnl_route_set_scope(request.get(), static_cast<uint8_t>(route.scope));
    rtnl_route_set_protocol(request.get(), static_cast<uint8_t>(route.protocol));
    if (route.mtu != 0) rtnl_route_set_metric(request.get(), RTAX_MTU, route.mtu);
    if (route.on_link != 0) rtnl_route_set_flags(request.get(), RTNH_F_ONLINK);

    rtnl_nexthop* hop = rtnl_route_nh_alloc();
    rtnl_route_add_nexthop(request.get(), hop);  // which now owns it
    rtnl_route_nh_set_ifindex(hop, index);
    if (!route.gateway.empty()) rtnl_route_nh_set_gateway(hop, Parse(route.gateway).get());
    Check(rtnl_route_add(socket_.get(), request.get(), NLM_F_REPLACE), "add the route to " + route.destination);
}

}  // namespace quorvane
