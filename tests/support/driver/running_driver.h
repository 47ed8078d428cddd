#pragma once

#include <mutex>
#include <thread>

#include "tests/support/driver/driver_client.h"
#include "tests/support/eventually.h"
#include "tests/support/lab/host.h"
#include "tests/support/scratch.h"

namespace quorvane::test {

// MORVI running on a host where it is installed, and in the agent's place a thread that reads its events.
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

}  // namespace quorvane::test
