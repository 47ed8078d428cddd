#include "driver/firewall/ingress_check.h"

#include <algorithm>

#include "driver/core/flow.h"
#include "platform/address.h"

namespace quorvane::driver {
namespace {

constexpr uint32_t kLimitedBroadcast = 0xFFFFFFFF;

}  // namespace

bool IngressCheck::MayComeFromCard(const HostAddresses& host, uint32_t source, uint32_t destination) {
    if (!host.routes) return true;
    // A host that looks for its address has none yet.
    if (source == kAnyAddress) return destination == kLimitedBroadcast;
    Memo& memo = memos_[HashOf(source) % memos_.size()];
    if (memo.source != source || memo.edition != host.edition) {
        memo = {source, host.edition, RoutedOutOfCard(*host.routes, source)};
    }
    return memo.routed_out_of_card;
}

bool IngressCheck::RoutedOutOfCard(const std::vector<HostRoute>& routes, uint32_t address) {
    const auto route =
        std::ranges::find_if(routes, [&](const HostRoute& candidate) { return candidate.Contains(address); });
    return route != routes.end() && route->out_of_card;
}

}  // namespace quorvane::driver
