#include "tests/support/driver/local_driver.h"

#include <system_error>

namespace quorvane::test {

LocalDriver::LocalDriver(FacilityMask installed, std::time_t start, driver::Medium medium)
    : clock_(start),
      driver_(std::make_unique<driver::Driver>(installed, static_cast<FrameSink&>(*this), clock_, medium)) {
    driver_->SetHostAddresses({.hardware = kGatewayMac,
                               .on_card = Ipv4(192, 0, 2, 1),
                               .all = {Ipv4(192, 0, 2, 1), Ipv4(10, 0, 0, 1)},
                               .card_mtu = kEthernetMtu});
}

void LocalDriver::SetHostAddresses(driver::HostAddresses host) {
    const std::scoped_lock lock(mutex_);
    driver_->SetHostAddresses(std::move(host));
}

LocalDriver::~LocalDriver() {
    stop_.Set();
}

void LocalDriver::Listen() {
    server_ = ControlServer::Listen(*driver_);
    if (!server_) throw std::system_error(errno, std::generic_category(), "control socket");
    thread_ = std::jthread([this] {
        while (WaitReadable(server_->Fd(), kForever, &stop_) == IoResult::Done) {
            const std::scoped_lock lock(mutex_);
            server_->Serve();
            server_->WakeWaiters();
        }
    });
}

std::optional<Bytes> LocalDriver::Call(uint32_t code, ByteView input, size_t output_length) {
    const std::scoped_lock lock(mutex_);
    const auto [status, output] = driver_->DeviceControlDispatch(code, input, output_length);
    if (output.size() > output_length) throw std::logic_error("the driver overran its output");
    return status == ControlStatus::Success ? std::optional(ToBytes(output)) : std::nullopt;
}

ControlStatus LocalDriver::Status(uint32_t code, ByteView input, size_t output_length) {
    const std::scoped_lock lock(mutex_);
    return driver_->DeviceControlDispatch(code, input, output_length).status;
}

Frames LocalDriver::In(ByteView frame) {
    const std::scoped_lock lock(mutex_);
    driver_->ProtocolReceive(frame);
    return Emitted();
}

Frames LocalDriver::Out(ByteView frame) {
    const std::scoped_lock lock(mutex_);
    driver_->MacSend(frame);
    return Emitted();
}

Frames LocalDriver::Wait(int seconds) {
    const std::scoped_lock lock(mutex_);
    while (seconds-- > 0) {
        clock_.Advance(std::chrono::seconds(1));
        driver_->OneSecondTimer();
    }
    return Emitted();
}

Frames LocalDriver::Emitted() {
    const std::scoped_lock lock(mutex_);
    if (server_) server_->WakeWaiters();
    return std::exchange(emitted_, {});
}

bool LocalDriver::ReadyForFrame() {
    const std::scoped_lock lock(mutex_);
    return driver_->ReadyForFrame();
}

}  // namespace quorvane::test
