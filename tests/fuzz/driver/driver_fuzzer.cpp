// Frames, control requests and seconds in any order, against a driver with all its facilities at work.
// The input is a row of {u8 step, u16 length, bytes}.

#include <cstdlib>

#include "driver/core/checksum.h"
#include "tests/support/driver/local_driver.h"

namespace quorvane::test {
namespace {

enum class Step : uint8_t { Inbound, Outbound, OutboundWithRightChecksum, Inject, Control, Wait, Count };

void Configure(LocalDriver& driver) {
    driver.Must(kIoctlFwClearRules);
    driver.Must(kIoctlFwResume);
    driver.Load(FwParams{.refuse_when_queue_full = 0});
    driver.AddRule({.destination = RuleAddresses::Host(Ipv4(10, 1, 0, 5)), .action = kActionPass | kActionEncrypt});
    driver.AddRule({.action = kActionPass});
    driver.Load(HalfOpenSettings{.enabled = 1, .probe_age = 3});
    driver.Load(ArpDriverConfig{Ipv4(192, 0, 2, 254), Ipv4(192, 0, 2, 9), Ipv4(192, 0, 2, 2), true, true});
    NatTableImage image{.settings = {1, 1, 1, 1, 1, {}, {{{Ipv4(192, 0, 2, 0), 0xFFFFFF00}}}},
                        .dynamic_ranges = {{Ipv4(10, 0, 0, 7), Ipv4(10, 0, 0, 99), 20, 21, 3, 0, 1}},
                        .single_ranges = {{Ipv4(10, 0, 0, 2), Ipv4(10, 0, 0, 254), Ipv4(192, 0, 2, 1)}}};
    image.static_table[0][15] = Ipv4(10, 0, 0, 6);
    driver.Load(image);
    driver.In(Udp({Ipv4(192, 0, 2, 9), 1501}, {Ipv4(192, 0, 2, 1), 1501}));
}

// NAT rewrites FTP text only in an intact segment, which mutation alone would hardly ever make.
Bytes WithRightChecksum(ByteView bytes) {
    Bytes copy = ToBytes(bytes);
    driver::Frame frame{.buffer = copy, .length = copy.size()};
    if (ParseFrame(frame) == driver::FrameClass::Parsed && frame.HasHeaderOf(kProtocolTcp)) {
        driver::SetTransportChecksum(frame.Datagram());
    }
    return copy;
}

// {u8 function, u16 zeros to append, u16 a third of the output length, input}
void Control(LocalDriver& driver, ByteReader in) {
    const uint32_t code = DeviceControlCode(in.U8());
    const size_t zeros = in.U16(), output_length = size_t{in.U16()} * 3;
    driver.Call(code, ByteWriter().Append(in.Rest()).Zeros(zeros).View(), output_length);
}

void Take(LocalDriver& driver, Step step, ByteView bytes) {
    switch (step) {
        case Step::Inbound: driver.In(bytes); break;
        case Step::Outbound: driver.Out(bytes); break;
        case Step::OutboundWithRightChecksum: driver.Out(WithRightChecksum(bytes)); break;
        case Step::Inject: driver.ExchangeFrames({ToBytes(bytes)}); break;
        case Step::Control: Control(driver, ByteReader(bytes)); break;
        default: driver.Wait(ByteReader(bytes).U8());
    }
}

// Without rules nothing may pass that the kernel would take for IPv4, unless it is for the agent.
void CheckClosed(ByteView frame) {
    static LocalDriver closed;
    for (const Bytes& passed : closed.In(frame)) {
        ByteReader in(passed);
        in.Skip(12);
        const uint16_t type = in.BigU16();
        in.Skip(16);
        const uint32_t destination = in.BigU32();
        const bool to_agent = destination == Ipv4(192, 0, 2, 1) || destination == Ipv4(10, 0, 0, 1);
        if (type == 0x8100 || type == 0x88A8 || (type == 0x0800 && !to_agent)) std::abort();
    }
}

}  // namespace
}  // namespace quorvane::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvane::test;
    // Making its tables takes far longer than any input does, and what earlier inputs left in them is welcome.
    static LocalDriver driver;
    Configure(driver);
    for (quorvane::ByteReader in({data, size}); !in.AtEnd();) {
        const auto step = static_cast<Step>(in.U8() % static_cast<uint8_t>(Step::Count));
        const size_t length = in.U16();
        const quorvane::ByteView bytes = in.Take(std::min(length, in.Remaining()));
        Take(driver, step, bytes);
        CheckClosed(bytes);
    }
    return 0;
}
