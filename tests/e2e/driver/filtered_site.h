#pragma once

#include <csignal>

#include <gmock/gmock.h>

#include "tests/support/driver/driver_client.h"
#include "tests/support/eventually.h"
#include "tests/support/lab/site.h"
#include "tests/support/lab/traffic.h"
#include "tests/support/scratch.h"

namespace quorvane::test {

// The running driver on the gateway's outer card, and in the agent's place a thread that reads its events.
class RunningDriver : public SocketDriverClient {
public:
    explicit RunningDriver(const Host& gateway) : job_(gateway.Start(BinDir() / "MORVI", {})) {
        if (!Eventually([] { return ControlClient::Connect().has_value(); })) throw std::runtime_error(job_.Output());
        Load(ArpDriverConfig{.configured = true});
        FirewallEvents();
        reader_ = std::jthread([this] { ReadEvents(); });
    }
    ~RunningDriver() override { stop_.Set(); }

    Process& Child() { return job_.Child(); }

    // Of the reports on rules and handshakes so far.
    template <typename Predicate>
    size_t CountReports(Predicate wanted) {
        const std::scoped_lock lock(mutex_);
        return std::ranges::count_if(reports_, wanted);
    }

private:
    void ReadEvents() {
        DriverQueueWaiter waiter(DriverQueue::FirewallEvents);
        const Bytes request = FwEventRequest();
        while (waiter.Wait(kForever, &stop_)) {
            const std::optional<Bytes> output = Call(kIoctlFwReadEvents, request, FwEventBuffer::kSize);
            if (!output) return;
            const std::scoped_lock lock(mutex_);
            std::ranges::copy_if(Decoded(DecodeFwEventBuffer, *output).value().records, std::back_inserter(reports_),
                                 [](const FwEventRecord& record) { return !record.IsFrame(); });
        }
    }

    Job job_;
    std::mutex mutex_;
    std::vector<FwEventRecord> reports_;
    Wakeup stop_;
    std::jthread reader_;
};

class FilteredSite : public ::testing::Test, protected Site {
protected:
    static constexpr AgentRule kInsideToAnywhere{.source = RuleAddresses::Network(Ipv4(10, 0, 0, 0), 0xFFFFFF00),
                                                 .action = kActionPass};

    Outcome Morvi(const std::string& arguments) {
        return gateway.Run(Quoted((BinDir() / "MORVI").string()) + " " + arguments);
    }

    RunningDriver& Protect() {
        EXPECT_TRUE(Morvi("install eth1"));
        return driver.emplace(gateway);
    }

    std::optional<RunningDriver> driver;
};

}  // namespace quorvane::test
