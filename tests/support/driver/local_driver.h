#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "driver/engine/driver.h"
#include "tests/support/driver/driver_client.h"
#include "tests/support/driver/packets.h"
#include "tests/support/manual_clock.h"

namespace quorvane::test {

using Frames = std::vector<Bytes>;

constexpr unsigned kEthernetMtu = 1500;

// The real driver without a card: frames and seconds are fed by hand. Its machine has the lab gateway's addresses,
// 192.0.2.1 on the card and 10.0.0.1, and the card an Ethernet MTU. Any thread may call it.
class LocalDriver : public DriverClient, private driver::FrameSink {
public:
    explicit LocalDriver(FacilityMask installed = kAllFacilities, std::time_t start = ManualClock().Now(),
                         driver::Medium medium = driver::Medium::Ethernet);
    ~LocalDriver() override;

    // From now on it also serves the control socket of the test's installation, as an agent expects.
    void Listen();

    std::optional<Bytes> Call(uint32_t code, ByteView input = {}, size_t output_length = 0) override;
    ControlStatus Status(uint32_t code, ByteView input = {}, size_t output_length = 0);

    // Each gives the frames that have left the driver, either way, since the last of these calls.
    Frames In(ByteView frame);   // from the card
    Frames Out(ByteView frame);  // from TCP/IP
    Frames Wait(int seconds);
    Frames Emitted();

    bool ReadyForFrame();
    void SetHostAddresses(driver::HostAddresses host);
    ManualClock& Time() { return clock_; }

private:
    void IndicateUp(ByteView frame) override { emitted_.push_back(ToBytes(frame)); }
    void SendDown(ByteView frame) override { IndicateUp(frame); }

    ManualClock clock_;
    std::recursive_mutex mutex_;
    std::unique_ptr<driver::Driver> driver_;
    Frames emitted_;
    std::unique_ptr<ControlServer> server_;
    Wakeup stop_;
    std::jthread thread_;
};

}  // namespace quorvane::test
