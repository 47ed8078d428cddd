#pragma once

#include <functional>
#include <thread>

#include "agent/app/facilities.h"
#include "agent/console/command_interpreter.h"
#include "platform/services/service_wrapper.h"

namespace quorvane::agent {

// All of the agent, and the order in which it starts and stops.
class Agent {
public:
    using FacilityMaker = std::function<FacilityList(const AgentServices&, const AgentPorts&)>;

    // Reads the saved settings, and starts nothing yet.
    Agent(ServiceHost& host, const Clock& clock, std::string_view default_key,
          const FacilityMaker& make_facilities = MakeFacilities);
    ~Agent();

    // Commands are read from the descriptor `keyboard`. After a failure, which is printed, nothing will be saved.
    bool Start(int keyboard);

    // What was loaded into the driver went with it: only a new start of the agent brings it back.
    bool DriverHasGone();

    // Tells every thread to end.
    void StopRunning() { state_.StopRunning(); }

    // Waits for the threads, saves the configuration and closes everything.
    void ShutDown();

    const AgentServices& Services() const { return services_; }

private:
    bool StartCommunications();
    void StopCommunications();
    bool OpenDriver();
    void StartFacility(AgentFacility& facility, FacilityMask start_mask);
    void SetLaunched(FacilityMask mask);
    void AnnounceStart();
    void ReportStarting(std::string_view step);
    void ReportStopping(std::string_view step);

    ServiceHost& host_;
    AgentState state_;
    DriverDevice driver_;
    EventLog log_;
    MainConfiguration configuration_;
    AlertSender alerts_;
    AlertPipe pipe_;
    const AgentServices services_;

    LinkContext link_;
    UdpLink udp_;
    ManagerListener listener_;
    ListenerCheck listener_check_;

    FacilityList facilities_;
    StartedFacilities started_;
    CommandInterpreter commands_;

    std::jthread log_flush_thread_;
    std::jthread console_thread_;
};

}  // namespace quorvane::agent
