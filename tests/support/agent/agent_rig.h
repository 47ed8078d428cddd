#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "agent/core/agent_facility.h"
#include "tests/support/driver/local_driver.h"
#include "tests/support/manager/manager.h"
#include "tests/support/manual_clock.h"

namespace quorvane::test {

// All that the agent lends a facility, around the real driver logic and a clock that the test moves. There is no
// network: requests go straight to their handlers, as from one manager's session.
class AgentRig {
public:
    static constexpr uint32_t kManager = Ipv4(10, 0, 0, 99);

    // The clock starts at 09:00 local time on 31 January 2001.
    explicit AgentRig(FacilityMask facilities = kAllFacilities);

    // Every reply to one frame. Each call has a new request id unless it names one.
    std::vector<Response> Collect(agent::AgentFacility& facility, Request code, ByteView body = {},
                                  std::optional<uint16_t> id = {});
    Response Ask(agent::AgentFacility& facility, Request code, ByteView body = {}, std::optional<uint16_t> id = {});

    // The reply codes, as numbers, to the frames of one request.
    std::vector<int> AskInParts(agent::AgentFacility& facility, Request code, const std::vector<Bytes>& bodies);

    // What has been raised since the last call. The log's notes that an alert was sent are left out.
    std::vector<AlertRecord> TakeAlerts();
    std::vector<LogRecord> TakeLog();
    std::vector<int> TakeAlertIds();
    std::vector<int> TakeLogIds();

    // What a console command prints.
    static std::string Printed(const std::function<void()>& command);

    ManualClock clock;
    agent::AgentState state;
    agent::EventLog log{clock};
    agent::MainConfiguration configuration{log, "rig-key1"};
    LocalDriver driver;
    DriverDevice device;

private:
    std::mutex mutex_;
    std::condition_variable delivered_;
    std::vector<AlertRecord> raised_;
    uint32_t last_mark_ = 0;
    agent::RequestTable table_;
    uint16_t next_id_ = 0;

public:
    agent::AlertSender alerts{log, clock, state.filter_address};
    const agent::AgentServices services{state, configuration, log, alerts, device, clock};
};

}  // namespace quorvane::test
