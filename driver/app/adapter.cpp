#include "driver/app/adapter.h"

#include <poll.h>

#include <algorithm>
#include <tuple>

#include "platform/net/net_error.h"

namespace quorvane::driver {
namespace {

constexpr Milliseconds kTickPeriod = std::chrono::seconds(1);

// Neither direction may starve the other, or the control device.
constexpr size_t kFramesPerTurn = 128;

uint32_t MaskOf(unsigned prefix_length) {
    return prefix_length == 0 ? 0 : ~uint32_t{0} << (32 - prefix_length);
}

// In the order in which the kernel would choose among them: its own addresses, then the most specific route and
// of equals the one of the lowest priority.
std::vector<HostRoute> RoutesFrom(std::vector<Ipv4Route> routes, int tap) {
    std::ranges::stable_sort(routes, [](const Ipv4Route& a, const Ipv4Route& b) {
        return std::tuple(!a.is_own, b.prefix_length, a.priority) < std::tuple(!b.is_own, a.prefix_length, b.priority);
    });
    std::vector<HostRoute> host;
    for (const Ipv4Route& route : routes) {
        const uint32_t mask = MaskOf(route.prefix_length);
        host.push_back({route.network & mask, mask, !route.is_own && std::ranges::count(route.interfaces, tap) != 0});
    }
    return host;
}

}  // namespace

Adapter::Adapter(const DriverConfiguration& configuration)
    : card_name_(configuration.Interface()),
      driver_(std::make_unique<Driver>(configuration.installed, static_cast<FrameSink&>(*this), clock_)),
      taken_(TakeOverCard(card_name_, kMaxReceivedFrame - ethernet::kSize)),
      next_tick_(clock_.Uptime() + kTickPeriod) {
    FollowNetwork();
    CreateControlDevice();
}

void Adapter::CreateControlDevice() {
    control_ = ControlServer::Listen(*driver_);
    Require(control_ != nullptr, "create the control device " + ControlSocketPath().string());
}

void Adapter::Run(int stop_fd) {
    for (;;) {
        const bool ready = driver_->ReadyForFrame();
        lower_.Flush();
        upper_.Flush();
        control_->WakeWaiters();

        constexpr int kUnwatched = -1;
        pollfd watched[] = {{stop_fd, POLLIN},
                            {watch_.Fd(), POLLIN},
                            {control_->Fd(), POLLIN},
                            {ready ? lower_.Fd() : kUnwatched, POLLIN},
                            {ready ? upper_.Fd() : kUnwatched, POLLIN}};
        const int result = poll(watched, std::size(watched), static_cast<int>(LongestSleep(ready).count()));
        Require(result >= 0 || errno == EINTR, "wait for frames");
        const auto& [stop, network, control, card, tap] = watched;

        if (stop.revents != 0) return;
        if (network.revents != 0) FollowNetwork();
        if (control.revents != 0) control_->Serve();
        Tick();
        Relay(lower_, card.revents != 0, &Driver::ProtocolReceive);
        Relay(upper_, tap.revents != 0, &Driver::MacSend);
    }
}

Milliseconds Adapter::LongestSleep(bool ready) const {
    if (ready && (lower_.HasFrames() || upper_.HasFrames())) return Milliseconds::zero();
    const Milliseconds until_tick = std::max(next_tick_ - clock_.Uptime(), Milliseconds::zero());
    return ready ? until_tick : std::min(until_tick, AgentPace::kLongestWait);
}

void Adapter::Relay(Edge& from, bool readable, void (Driver::*examine)(ByteView)) {
    if (readable && !from.HasFrames()) from.ReadBatch();
    for (size_t count = 0; count < kFramesPerTurn && driver_->ReadyForFrame(); ++count) {
        const std::optional<ByteView> frame = from.Next();
        if (!frame) break;
        (*driver_.*examine)(*frame);
    }
}

void Adapter::Tick() {
    for (; clock_.Uptime() >= next_tick_; next_tick_ += kTickPeriod) driver_->OneSecondTimer();
}

// A card that was unplugged and is back is another interface, which only a fresh start can take over.
void Adapter::FollowNetwork() {
    watch_.Clear();
    const Interface card = netlink_.RequireCard(card_name_);
    if (card.index != taken_.card_index) throw NetError("go on with the card " + card_name_, "it has been replaced");
    const Interface tap = netlink_.RequireCard(kTapName);
    HostAddresses host{.hardware = tap.hardware, .card_mtu = card.mtu};
    for (const auto& [index, address] : netlink_.OwnAddresses()) {
        if (index == tap.index && host.on_card == kAnyAddress) host.on_card = address;
        host.all.push_back(address);
    }
    host.routes = RoutesFrom(netlink_.Ipv4Routes(), tap.index);
    driver_->SetHostAddresses(std::move(host));
}

}  // namespace quorvane::driver
