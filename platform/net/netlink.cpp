#include "platform/net/netlink.h"

#include <arpa/inet.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/if_arp.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include <netlink/msg.h>
#include <netlink/netlink.h>
#include <netlink/route/link.h>
#include <netlink/route/rtnl.h>

#include "platform/net/net_error.h"
#include "platform/net/netlink_attributes.h"

namespace quorvane {
namespace {

template <typename T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

void Check(int result, std::string_view attempt) {
    if (result < 0) throw NetError(attempt, nl_geterror(result));
}

struct Requests {
    int list;
    int add;
    int remove;
};

// By NetSetting::Kind.
constexpr Requests kRequests[] = {{RTM_GETADDR, RTM_NEWADDR, RTM_DELADDR},
                                  {RTM_GETROUTE, RTM_NEWROUTE, RTM_DELROUTE},
                                  {RTM_GETNEIGH, RTM_NEWNEIGH, RTM_DELNEIGH}};

int KeepMessage(nl_msg* message, void* list) {
    const nlmsghdr* header = nlmsg_hdr(message);
    const auto* body = static_cast<const uint8_t*>(nlmsg_data(header));
    static_cast<std::vector<Bytes>*>(list)->emplace_back(body, body + nlmsg_datalen(header));
    return NL_OK;
}

// The kernel's messages as they come: the library's route objects keep only one of several routes with one key.
std::vector<Bytes> List(nl_sock* socket, NetSetting::Kind kind) {
    constexpr std::string_view kAttempt = "list the addresses and routes";
    std::vector<Bytes> messages;
    const Owned<nl_cb> callbacks(nl_cb_alloc(NL_CB_DEFAULT), nl_cb_put);
    Check(callbacks ? nl_cb_set(callbacks.get(), NL_CB_VALID, NL_CB_CUSTOM, KeepMessage, &messages) : -NLE_NOMEM,
          kAttempt);
    int result = 0;
    do {
        messages.clear();
        Check(nl_rtgen_request(socket, kRequests[kind].list, AF_UNSPEC, NLM_F_DUMP), kAttempt);
        result = nl_recvmsgs(socket, callbacks.get());
    } while (result == -NLE_DUMP_INTR);  // the list has changed meanwhile
    Check(result, kAttempt);
    return messages;
}

int Request(nl_sock* socket, int type, int flags, Bytes message) {
    const int result = nl_send_simple(socket, type, flags, message.data(), message.size());
    return result < 0 ? result : nl_wait_for_ack(socket);
}

// A route is put before or behind its rivals, never in the place of one: that might be another card's.
int Add(nl_sock* socket, int index, NetSetting setting) {
    // The kernel deletes next-hop objects with their routes when the carrier goes, as the TAP's does with the driver.
    setting.next_hop_object = 0;
    const int place = setting.kind != NetSetting::kRoute ? NLM_F_REPLACE : setting.is_fallback ? NLM_F_APPEND : 0;
    const int result = Request(socket, kRequests[setting.kind].add, NLM_F_CREATE | place, setting.ToKernel(index));
    return result == -NLE_EXIST ? 0 : result;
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

void Netlink::Reshape(const Interface& interface, const Interface& shape, unsigned queue_length) {
    const Owned<rtnl_link> link = LinkWithIndex(interface.index);
    const Owned<nl_addr> hardware(nl_addr_build(AF_LLC, shape.hardware.data(), shape.hardware.size()), nl_addr_put);
    // Even setting the same address again would cost the interface its permanent neighbours.
    if (shape.hardware != interface.hardware) rtnl_link_set_addr(link.get(), hardware.get());
    rtnl_link_set_mtu(link.get(), shape.mtu);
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
    for (const Bytes& message : List(socket_.get(), NetSetting::kAddress)) {
        const auto head = Leading<ifaddrmsg>(message);
        if (head.ifa_family != AF_INET) continue;
        const ByteView local = AttributeValue(ByteView(message).subspan(sizeof head), IFA_LOCAL);
        addresses.push_back({static_cast<int>(head.ifa_index), ntohl(Leading<uint32_t>(local))});
    }
    return addresses;
}

std::vector<Ipv4Route> Netlink::Ipv4Routes() {
    std::vector<Ipv4Route> routes;
    for (const Bytes& message : List(socket_.get(), NetSetting::kRoute)) {
        const auto head = Leading<rtmsg>(message);
        const ByteView attributes = ByteView(message).subspan(std::min(sizeof head, message.size()));
        const ByteView table = AttributeValue(attributes, RTA_TABLE);
        const uint32_t table_id = table.empty() ? head.rtm_table : Leading<uint32_t>(table);
        const bool own = table_id == RT_TABLE_LOCAL && (head.rtm_type == RTN_LOCAL || head.rtm_type == RTN_BROADCAST);
        if (head.rtm_family != AF_INET || (head.rtm_flags & RTM_F_CLONED) != 0) continue;
        if (!own && table_id != RT_TABLE_MAIN) continue;
        Ipv4Route route{.network = ntohl(Leading<uint32_t>(AttributeValue(attributes, RTA_DST))),
                        .prefix_length = head.rtm_dst_len,
                        .priority = Leading<uint32_t>(AttributeValue(attributes, RTA_PRIORITY)),
                        .is_own = own};
        if (head.rtm_type == RTN_UNICAST) {
            const ByteView hops = AttributeValue(attributes, RTA_MULTIPATH);
            for (const ByteView hop : SplitRow(hops, sizeof(rtnexthop))) {
                route.interfaces.push_back(Leading<rtnexthop>(hop).rtnh_ifindex);
            }
            if (hops.empty()) route.interfaces.push_back(Leading<int>(AttributeValue(attributes, RTA_OIF)));
        }
        routes.push_back(std::move(route));
    }
    return routes;
}

InterfaceSetup Netlink::ReadSetup(int index) {
    std::vector<NetSetting> settings;
    for (const NetSetting::Kind kind : {NetSetting::kAddress, NetSetting::kRoute, NetSetting::kNeighbour}) {
        Bytes key;
        for (const Bytes& message : List(socket_.get(), kind)) {
            const Bytes key_before = std::exchange(key, kind == NetSetting::kRoute ? RouteKey(message) : Bytes());
            std::optional<NetSetting> setting = NetSetting::FromKernel(kind, message, index);
            if (!setting) continue;
            setting->is_fallback = !key.empty() && key == key_before;
            settings.push_back(*setting);
        }
    }
    // A gateway must be within reach before a route can lead through it.
    std::ranges::stable_sort(settings, {}, &NetSetting::LeadsThroughGateway);
    return {settings};
}

std::string Netlink::ApplySetup(int index, const InterfaceSetup& setup) {
    std::string refused;
    for (const NetSetting& setting : setup.settings) {
        int result = Add(socket_.get(), index, setting);
        // The kernel keeps a hop through an interface that has gone down, but takes no new one.
        if (result < 0 && setting.hops.size() > 1) result = Add(socket_.get(), index, setting.WithoutDeadHops());
        if (result >= 0) continue;
        refused += (refused.empty() ? "" : ", ") + setting.Description() + " (" + nl_geterror(result) + ")";
    }
    return refused;
}

void Netlink::RemoveSetup(int index, const InterfaceSetup& setup) {
    for (auto setting = setup.settings.rbegin(); setting != setup.settings.rend(); ++setting) {
        const int result = Request(socket_.get(), kRequests[setting->kind].remove, 0, setting->ToKernel(index));
        if (result != -NLE_NOADDR && result != -NLE_OBJ_NOTFOUND) Check(result, "remove " + setting->Description());
    }
}

}  // namespace quorvane
