#include "platform/net/net_setting.h"

#include <arpa/inet.h>
#include <linux/rtnetlink.h>
#include <net/if.h>

#include "platform/net/netlink_attributes.h"
#include "platform/object_bytes.h"

namespace quorvane {
namespace {

// The other flags of a hop report its state, and the kernel refuses them in a request.
constexpr unsigned kConfiguredHopFlags = RTNH_F_ONLINK;

// Every kind of head begins with its address family.
int FamilyOf(ByteView head) {
    return Leading<uint8_t>(head);
}

template <typename Head>
ByteView AttributesAfter(ByteView message) {
    return message.subspan(std::min(sizeof(Head), message.size()));
}

std::optional<NetSetting> ReadAddress(ByteView message, int interface) {
    const auto head = Leading<ifaddrmsg>(message);
    const ByteView attributes = AttributesAfter<ifaddrmsg>(message);
    const bool ipv6 = head.ifa_family == AF_INET6;
    const bool automatic = ipv6 && (head.ifa_scope != RT_SCOPE_UNIVERSE || (head.ifa_flags & IFA_F_PERMANENT) == 0);
    if (static_cast<int>(head.ifa_index) != interface || automatic) return std::nullopt;

    // Without its lifetimes: whoever leased it will not renew it elsewhere. An IPv6 address must be usable at once,
    // as a route may name it for its source.
    Bytes kept = WithoutAttributes(attributes, {IFA_CACHEINFO, IFA_LABEL, IFA_FLAGS});
    const uint32_t flags = Leading<uint32_t>(AttributeValue(attributes, IFA_FLAGS)) | (ipv6 ? IFA_F_NODAD : 0);
    AppendAttribute(kept, IFA_FLAGS, BytesOf(flags));
    return NetSetting{NetSetting::kAddress, ToBytes(BytesOf(head)), kept};
}

std::optional<NetSetting> ReadNeighbour(ByteView message, int interface) {
    const auto head = Leading<ndmsg>(message);
    if (head.ndm_ifindex != interface || (head.ndm_state & NUD_PERMANENT) == 0) return std::nullopt;
    return NetSetting{NetSetting::kNeighbour, ToBytes(BytesOf(head)),
                      OnlyAttributes(AttributesAfter<ndmsg>(message), {NDA_DST, NDA_LLADDR})};
}

const AttributeTypes kHopAttributes = {RTA_GATEWAY, RTA_VIA, RTA_FLOW, RTA_ENCAP, RTA_ENCAP_TYPE};

// Other interfaces go by name, as their numbers change with a restart of the machine.
std::vector<NextHop> ReadHops(const rtmsg& head, ByteView attributes, int interface) {
    const auto name_of = [&](int index) -> std::string {
        char name[IF_NAMESIZE] = "?";
        if (index == interface) return {};
        if_indextoname(static_cast<unsigned>(index), name);
        return name;
    };
    std::vector<NextHop> hops;
    for (const ByteView item : SplitRow(AttributeValue(attributes, RTA_MULTIPATH), sizeof(rtnexthop))) {
        const auto hop = Leading<rtnexthop>(item);
        hops.push_back({name_of(hop.rtnh_ifindex), hop.rtnh_flags, hop.rtnh_hops, ToBytes(item.subspan(sizeof hop))});
    }
    if (!hops.empty()) return hops;
    return {{.interface = name_of(Leading<int>(AttributeValue(attributes, RTA_OIF))),
             .flags = head.rtm_flags,
             .attributes = OnlyAttributes(attributes, kHopAttributes)}};
}

// Unicast routes count even when they are marked as the kernel's: network managers mark theirs so.
bool IsConfigured(const rtmsg& head, ByteView attributes) {
    const bool expires = Leading<rta_cacheinfo>(AttributeValue(attributes, RTA_CACHEINFO)).rta_expires != 0;
    const bool learnt = expires || head.rtm_protocol == RTPROT_RA || (head.rtm_flags & RTM_F_CLONED) != 0;
    return !learnt && (head.rtm_protocol != RTPROT_KERNEL || head.rtm_type == RTN_UNICAST);
}

std::optional<NetSetting> ReadRoute(ByteView message, int interface) {
    const auto head = Leading<rtmsg>(message);
    const ByteView attributes = AttributesAfter<rtmsg>(message);
    if (!IsConfigured(head, attributes)) return std::nullopt;
    const std::vector<NextHop> hops = ReadHops(head, attributes, interface);
    if (std::ranges::count(hops, "", &NextHop::interface) == 0) return std::nullopt;
    return NetSetting{.kind = NetSetting::kRoute,
                      .head = ToBytes(BytesOf(head)),
                      .attributes = WithoutAttributes(WithoutAttributes(attributes, kHopAttributes),
                                                      {RTA_OIF, RTA_MULTIPATH, RTA_NH_ID, RTA_CACHEINFO}),
                      .hops = hops,
                      .next_hop_object = Leading<uint32_t>(AttributeValue(attributes, RTA_NH_ID))};
}

// The head of a route and the attributes that name its hops.
Bytes WriteHops(const NetSetting& route, int interface) {
    const auto index_of = [&](const NextHop& hop) {
        return hop.interface.empty() ? interface : static_cast<int>(if_nametoindex(hop.interface.c_str()));
    };
    const bool single = route.hops.size() == 1;
    auto head = Leading<rtmsg>(route.head);
    head.rtm_flags = single ? route.hops.front().flags & kConfiguredHopFlags : 0;
    Bytes message = ToBytes(BytesOf(head));
    if (route.next_hop_object != 0) {
        AppendAttribute(message, RTA_NH_ID, BytesOf(route.next_hop_object));
    } else if (single) {
        AppendAttribute(message, RTA_OIF, BytesOf(index_of(route.hops.front())));
        AppendBytes(message, route.hops.front().attributes);
    } else {
        Bytes row;
        for (const NextHop& hop : route.hops) {
            AppendBytes(row, BytesOf(rtnexthop{static_cast<uint16_t>(RTNH_LENGTH(hop.attributes.size())),
                                               static_cast<uint8_t>(hop.flags & kConfiguredHopFlags),
                                               static_cast<uint8_t>(hop.extra_weight), index_of(hop)}));
            AppendBytes(row, hop.attributes);
        }
        AppendAttribute(message, RTA_MULTIPATH, row);
    }
    return message;
}

template <typename Head, typename Index>
Bytes WithInterface(ByteView bytes, Index Head::*field, int interface) {
    auto head = Leading<Head>(bytes);
    head.*field = static_cast<Index>(interface);
    return ToBytes(BytesOf(head));
}

}  // namespace

std::optional<NetSetting> NetSetting::FromKernel(Kind kind, ByteView message, int interface) {
    if (FamilyOf(message) != AF_INET && FamilyOf(message) != AF_INET6) return std::nullopt;
    constexpr std::array kReaders = {ReadAddress, ReadRoute, ReadNeighbour};
    return kReaders[kind](message, interface);
}

Bytes NetSetting::ToKernel(int interface) const {
    Bytes message = kind == kRoute     ? WriteHops(*this, interface)
                    : kind == kAddress ? WithInterface(head, &ifaddrmsg::ifa_index, interface)
                                       : WithInterface(head, &ndmsg::ndm_ifindex, interface);
    AppendBytes(message, attributes);
    return message;
}

bool NetSetting::IsIpv6() const {
    return FamilyOf(head) == AF_INET6;
}

bool NetSetting::LeadsThroughGateway() const {
    return std::ranges::any_of(hops, [](const NextHop& hop) {
        return !OnlyAttributes(hop.attributes, {RTA_GATEWAY, RTA_VIA}).empty();
    });
}

NetSetting NetSetting::WithoutDeadHops() const {
    NetSetting route = *this;
    std::erase_if(route.hops, [](const NextHop& hop) {
        return !hop.interface.empty() && ((hop.flags & RTNH_F_DEAD) != 0 || if_nametoindex(hop.interface.c_str()) == 0);
    });
    return route;
}

std::string NetSetting::Description() const {
    constexpr std::pair<const char*, uint16_t> kNames[] = {
        {"the address ", IFA_ADDRESS}, {"the route to ", RTA_DST}, {"the neighbour ", NDA_DST}};
    const auto [name, type] = kNames[kind];
    const auto address = Leading<in6_addr>(AttributeValue(attributes, type));
    char text[INET6_ADDRSTRLEN] = "";
    inet_ntop(FamilyOf(head), &address, text, sizeof text);
    return std::string(name) + text;
}

Bytes RouteKey(ByteView message) {
    const auto head = Leading<rtmsg>(message);
    Bytes key{head.rtm_family, head.rtm_dst_len, head.rtm_tos};
    AppendBytes(key, OnlyAttributes(AttributesAfter<rtmsg>(message), {RTA_TABLE, RTA_DST, RTA_PRIORITY}));
    return key;
}

}  // namespace quorvane
