#include <future>

#include "platform/object_bytes.h"
#include "platform/socket.h"
#include "tests/driver/conversation.h"

namespace quorvane::test {
namespace {

constexpr Milliseconds kPatience{30000};

TEST(ControlFunctions, TakeBuffersOfTheirLengthAndNoShorter) {
    struct Case {
        uint32_t function;
        size_t input;
        size_t output;
    };
    const Case cases[] = {{130, 2, 136002}, {131, 0, 0}, {137, 24, 0}, {138, 0, 24}, {139, 0, 2},
                          {140, 2, 0},      {141, 4, 0}, {144, 36, 0}, {145, 0, 36}, {146, 30814, 30814},
                          {153, 0, 0},      {154, 8, 0}, {162, 56, 2}, {160, 56, 2}, {161, 56, 2},
                          {163, 56, 2},     {166, 2, 2}, {165, 0, 0},  {167, 22, 0}, {201, 0, 0},
                          {202, 0, 0},      {210, 8, 0}, {211, 56, 0}, {212, 0, 56}, {213, 20504, 20504},
                          {214, 4890, 0},   {215, 4, 0}, {248, 0, 4}};
    LocalDriver driver;
    for (const auto& [function, input_length, output_length] : cases) {
        SCOPED_TRACE(function);
        const uint32_t code = DeviceControlCode(function);
        Bytes input(input_length);
        if (input_length > 0) {
            input[0] = 1;  // as a list, a rule id or a number of records
            EXPECT_EQ(driver.Status(code, ByteView(input).first(input_length - 1), output_length),
                      ControlStatus::Unsuccessful);
        }
        if (output_length > 0) {
            EXPECT_EQ(driver.Status(code, input, output_length - 1), ControlStatus::Unsuccessful);
        }
        EXPECT_EQ(driver.Must(code, input, output_length + 8).size(), output_length);
    }
    EXPECT_FALSE(driver.Call(kIoctlFwSetIpsecValue, Bytes(8)));
    EXPECT_FALSE(driver.Call(kIoctlFwReadTable, Bytes{3, 0}, kFwRuleTableSize));
    for (const uint16_t wanted : {0, 281}) EXPECT_THROW(driver.FirewallEvents(wanted), std::runtime_error);
    for (const uint32_t wanted : {0, 1025}) EXPECT_THROW(driver.NatEvents(wanted), std::runtime_error);
}

TEST(ControlFunctions, ExistOnlyForInstalledFacilities) {
    LocalDriver driver(MaskOf(Facility::Nat));
    for (const uint32_t code :
         {kIoctlFwGetCounters, kIoctlVpnExchangeFrames, DeviceControlCode(249), 0x220000U + 4 * 248}) {
        EXPECT_EQ(driver.Status(code, {}, 100), ControlStatus::NotSupported) << code;
    }
    EXPECT_EQ(driver.Call(kIoctlGetVersion | 3, {}, 4), Bytes({0x20, 0x02, 0, 0}));
    Expect(driver, {In(Tcp(kServer, kClient)).Passes()});
}

TEST(ControlDevice, OpensOnceTheDriverIsThereAndNoticesItsEnd) {
    DriverDevice device;
    EXPECT_FALSE(device.OpenQuorvaneDriver());
    EXPECT_FALSE(device.OpenQuorvaneDriver());
    {
        LocalDriver driver;
        driver.Listen();
        ASSERT_TRUE(device.OpenQuorvaneDriver());
        EXPECT_FALSE(device.NT_DeviceIoControl(kIoctlFwGetCounters));
        EXPECT_EQ(device.GetQuorvaneDriverVersion(), 0x0220);
        EXPECT_FALSE(device.IsBroken());
    }
    EXPECT_EQ(device.GetQuorvaneDriverVersion(), 0);
    EXPECT_TRUE(device.IsBroken());
}

TEST(ControlDevice, AWaitEndsWithTheFirstEventAndHoldsNobodyUp) {
    LocalDriver driver;
    driver.Listen();
    DriverQueueWaiter waiter(DriverQueue::FirewallEvents);
    EXPECT_FALSE(waiter.Wait(Milliseconds(1)));
    std::future<bool> woken = std::async(std::launch::async, [&] { return waiter.Wait(kPatience); });
    SocketDriverClient agent;
    agent.AddRule(kPassAll);
    driver.In(Tcp(kServer, kClient));
    EXPECT_TRUE(woken.get());
    EXPECT_EQ(agent.FirewallEvents().records.size(), 1);
    EXPECT_FALSE(waiter.Wait(Milliseconds(1)));
}

TEST(ControlDevice, NoClientCanStallIt) {
    LocalDriver driver;
    driver.Listen();
    const auto client_that_sends = [](ByteView bytes) {
        UniqueFd socket = ConnectLocal(ControlSocketPath());
        EXPECT_EQ(SendAll(socket.Get(), bytes, kPatience), IoResult::Done);
        return socket;
    };
    ByteWriter five_tables;
    for (int i = 0; i < 5; ++i) five_tables.Append(BytesOf(ControlRequestHead{kIoctlFwReadTable, 2, 136002})).U16(0);
    const UniqueFd slow_reader = client_that_sends(five_tables.View());
    const UniqueFd slow_writer = client_that_sends(BytesOf(ControlRequestHead{kIoctlFwSetParams, 24, 0}));
    const UniqueFd greedy = client_that_sends(BytesOf(ControlRequestHead{kIoctlFwSetParams, 136003, 0}));

    Bytes replies(5 * (sizeof(ControlReplyHead) + 136002));
    EXPECT_EQ(ReceiveSome(greedy.Get(), replies, kPatience).result, IoResult::Closed);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(SocketDriverClient().AddRule(kPassAll), i + 1);
    EXPECT_EQ(ReceiveExactly(slow_reader.Get(), replies, kPatience), IoResult::Done);
}

}  // namespace
}  // namespace quorvane::test
