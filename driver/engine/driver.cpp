#include "driver/engine/driver.h"

#include <utility>

namespace quorvane::driver {
namespace {

// Bits 2 to 13 of a control code are its function; device type, method and access are not checked.
std::optional<uint32_t> FunctionOf(uint32_t code) {
    constexpr uint32_t kOwnFunction = 0x800, kNumber = 0x3FF;
    const uint32_t field = code >> 2;
    return (field & kOwnFunction) != 0 ? std::optional(field & kNumber) : std::nullopt;
}

}  // namespace

Driver::Driver(FacilityMask installed, FrameSink& sink, const Clock& clock, Medium medium)
    : state_{.installed = installed, .medium = medium},
      firewall_(state_, backlog_, clock),
      path_(state_, arp_, sink),
      pace_(clock) {
    FacilityInit();
}

void Driver::FacilityInit() {
    path_.Attach(Facility::Firewall, firewall_);
    path_.Attach(Facility::Nat, nat_);
    path_.Attach(Facility::Vpn, vpn_);
}

void Driver::SetHostAddresses(HostAddresses host) {
    // Linux announces no address by itself, and proxy ARP needs one from the start.
    if (host.on_card != state_.host.on_card || !host.Owns(state_.local_address)) state_.local_address = host.on_card;
    host.edition = state_.host.edition + 1;
    const HostAddresses before = std::exchange(state_.host, std::move(host));
    firewall_.FollowRoutes(before);
}

bool Driver::ReadyForFrame() {
    RunBacklog();
    return MayExamine();
}

bool Driver::MayExamine() {
    return firewall_.HasRoomForFrame() || !pace_.WorthWaiting();
}

void Driver::ProtocolReceive(ByteView frame) {
    path_.Run({Direction::Inbound, Facility::Vpn}, frame.first(std::min(frame.size(), kMaxReceivedFrame)));
    RunBacklog();
}

void Driver::MacSend(ByteView frame) {
    path_.Run({Direction::Outbound, Facility::Firewall}, frame);
}

void Driver::RunBacklog() {
    for (; !backlog_.Empty() && MayExamine(); backlog_.DropOldest()) {
        path_.Run(backlog_.Oldest().entry, backlog_.Oldest().frame);
    }
}

void Driver::OneSecondTimer() {
    PeriodicWork(state_.seconds++);
    RunBacklog();
}

// The offsets spread the jobs over different seconds. One whose facility is not installed finds its tables empty.
void Driver::PeriodicWork(uint32_t tick) {
    if (tick % 3 == 1) firewall_.HalfOpenAgeing();
    if (tick % 5 == 2) arp_.ArpAgeing();
    if (tick % 10 == 3) firewall_.FwTenSecondWork();
    if (tick % 60 == 7) nat_.NatAgeing();
}

Driver::Reply Driver::DeviceControlDispatch(uint32_t code, ByteView input, size_t output_length) {
    const std::optional<uint32_t> function = FunctionOf(code);
    if (!function) return {ControlStatus::NotSupported};
    output_.Clear();
    IoctlRequest request{DeviceControlCode(*function), ByteReader(input), output_length, output_};
    const IoctlResult result = IoctlDispatch(request);
    if (result == IoctlResult::NotMine) return {ControlStatus::NotSupported};
    if (result == IoctlResult::Failed) return {ControlStatus::Unsuccessful};

    if (request.code == kIoctlFwReadEvents) pace_.AgentHasRead();
    RunBacklog();
    return {ControlStatus::Success, output_.View()};
}

IoctlResult Driver::IoctlDispatch(IoctlRequest& request) {
    IoctlResult result = IoctlResult::NotMine;
    const auto open = [&] { return result == IoctlResult::NotMine; };
    if (Includes(state_.installed, Facility::Firewall)) result = firewall_.FwIoctl(request);
    if (open() && Includes(state_.installed, Facility::Nat)) result = nat_.NatIoctl(request);
    if (open() && Includes(state_.installed, Facility::Vpn)) result = vpn_.VpnIoctl(request);
    if (open()) result = arp_.ArpIoctl(request);
    return open() ? BaseIoctl(request) : result;
}

IoctlResult Driver::BaseIoctl(IoctlRequest& request) {
    static constexpr IoctlRoute<Driver> kRoutes[] = {{kIoctlGetVersion, 0, sizeof kDriverVersion, &Driver::GetVersion}};
    return RouteIoctl(*this, kRoutes, request);
}

bool Driver::GetVersion(IoctlRequest& request) {
    request.output.U32(kDriverVersion);
    return true;
}

bool Driver::HasQueued(DriverQueue queue) const {
    switch (queue) {
        case DriverQueue::FirewallEvents: return firewall_.HasEvents();
        case DriverQueue::NatEvents: return nat_.HasEvents();
        case DriverQueue::VpnFrames: return vpn_.HasFrames();
        case DriverQueue::ArpLog: return arp_.HasLog();
    }
    return false;
}

}  // namespace quorvane::driver
