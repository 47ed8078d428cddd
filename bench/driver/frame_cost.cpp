// What one full-size frame costs in the chains, the reading of its event record included.

#include <benchmark/benchmark.h>

#include "bench/driver/long_strategy.h"
#include "driver/engine/driver.h"
#include "tests/support/driver/packets.h"

namespace quorvane::test {
namespace {

struct Nowhere : driver::FrameSink {
    void IndicateUp(ByteView) override {}
    void SendDown(ByteView) override {}
};

// A conversation's frames are all of one flow. In a scan each is of a new one, and walks all rules.
void FrameCost(benchmark::State& state, int flows, bool nat) {
    Nowhere sink;
    const auto driver = std::make_unique<driver::Driver>(kAllFacilities, sink, SystemClock());
    for (const AgentRule& rule : LongStrategy(static_cast<int>(state.range(0)))) {
        driver->DeviceControlDispatch(kIoctlFwAddRule, Encoded(EncodeFwRuleRecord, {rule}), sizeof(uint16_t));
    }
    if (nat)
        driver->DeviceControlDispatch(kIoctlNatLoadTable, Encoded(EncodeNatTableImage, InsideBehindOneAddress()), 0);

    const std::string data(1460, 'x');
    Bytes frame = Tcp({Ipv4(10, 0, 0, 5), 1030}, {Ipv4(192, 0, 2, 9), 80}, {.data = data});
    const MutableByteView segment = MutableByteView(frame).subspan(driver::ethernet::kSize + driver::ipv4::kMinSize);
    const Bytes request = FwEventRequest();
    unsigned count = 0;
    for (auto _ : state) {
        Set(segment, driver::kDestinationPort, 1024 + count % flows);
        driver->MacSend(frame);
        if (++count % 128 == 0) driver->DeviceControlDispatch(kIoctlFwReadEvents, request, FwEventBuffer::kSize);
    }
}
// The acknowledgements that come back for a conversation's data.
void AnswerCost(benchmark::State& state) {
    Nowhere sink;
    const auto driver = std::make_unique<driver::Driver>(kAllFacilities, sink, SystemClock());
    for (const AgentRule& rule : LongStrategy(static_cast<int>(state.range(0)))) {
        driver->DeviceControlDispatch(kIoctlFwAddRule, Encoded(EncodeFwRuleRecord, {rule}), sizeof(uint16_t));
    }
    driver->MacSend(Tcp({Ipv4(10, 0, 0, 5), 1030}, {Ipv4(192, 0, 2, 9), 80}));
    const Bytes answer = Tcp({Ipv4(192, 0, 2, 9), 80}, {Ipv4(10, 0, 0, 5), 1030});
    const Bytes request = FwEventRequest();
    unsigned count = 0;
    for (auto _ : state) {
        driver->ProtocolReceive(answer);
        if (++count % 128 == 0) driver->DeviceControlDispatch(kIoctlFwReadEvents, request, FwEventBuffer::kSize);
    }
}
BENCHMARK(AnswerCost)->Arg(1000);
BENCHMARK_CAPTURE(FrameCost, conversation, 1, false)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(FrameCost, conversation_with_nat, 1, true)->Arg(1000);
BENCHMARK_CAPTURE(FrameCost, scan, 60000, false)->Arg(1)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace quorvane::test

BENCHMARK_MAIN();
