#pragma once

#include <atomic>

#include "common/facility.h"
#include "platform/wakeup.h"

namespace quorvane::agent {

enum class AgentPhase { Starting, Serving, Stopping };

// What every thread of the agent consults.
class AgentState {
public:
    std::atomic<FacilityMask> requested_facilities = 0;  // RequestedFacilityMask: what is installed
    std::atomic<FacilityMask> launched_facilities = 0;   // LaunchedFacilityMask: what has started
    std::atomic<FacilityMask> active_facilities = 0;     // ActiveFacilityMask: what is in service
    std::atomic<AgentPhase> phase = AgentPhase::Starting;
    std::atomic<uint32_t> filter_address = 0;  // CurrentFilterAddress
    std::atomic<bool> trace_arp = false;       // the command "-r"
    // The ports that the agent holds now, which may not be the configured ones.
    std::atomic<uint16_t> manager_port = 0;  // TCP
    std::atomic<uint16_t> udp_port = 0;

    // Whether a facility in service rests on this one's agent side, respectively driver side.
    bool AgentServes(Facility facility) const {
        return Includes(GetScaleOfAgentsResources(active_facilities), facility);
    }
    bool DriverServes(Facility facility) const {
        return Includes(GetScaleOfDriverResources(active_facilities), facility);
    }

    // AgentRunning: every thread ends once this is false.
    bool Running() const { return running_; }
    void StopRunning() {
        running_ = false;
        stopping_.Set();
    }

    // Set when the agent no longer runs, to end a wait on a socket or a queue.
    const Wakeup& Stopping() const { return stopping_; }

    // Sleeps, but no longer than the agent runs, and tells whether it still does: `while (state.Pause(period))`.
    bool Pause(Milliseconds time) const { return !stopping_.Wait(time); }

private:
    std::atomic<bool> running_ = true;
    Wakeup stopping_;
};

}  // namespace quorvane::agent
