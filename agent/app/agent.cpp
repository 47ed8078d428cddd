#include "agent/app/agent.h"

#include <algorithm>

#include <fmt/printf.h>

#include "agent/console/keyboard.h"
#include "agent/link/alert_delivery.h"
#include "common/features.h"
#include "common/install_directory.h"
#include "common/trace.h"
#include "platform/program_names.h"

namespace quorvane::agent {
namespace {

constexpr Milliseconds kLogFlushPeriod{9500};

bool StopWith(std::string_view text) {
    PrintInfo(text);
    return false;
}

void LogFlushThread(const AgentState& state, EventLog& log) {
    while (state.Pause(kLogFlushPeriod)) log.FlushLog();
}

}  // namespace

Agent::Agent(ServiceHost& host, const Clock& clock, std::string_view default_key, const FacilityMaker& make_facilities)
    : host_(host),
      log_(clock),
      configuration_(log_, default_key),
      alerts_(log_, clock, state_.filter_address),
      pipe_(clock),
      services_{state_, configuration_, log_, alerts_, driver_, clock},
      link_(services_),
      udp_(services_),
      listener_(link_),
      listener_check_(link_, listener_),
      facilities_(make_facilities(services_, {udp_, listener_})),
      commands_(link_, listener_check_, pipe_, started_) {
    link_.dispatcher.Add({commands_.DiagnosticRoute()});
    for (const auto& facility : facilities_) link_.dispatcher.Add(facility->Routes());
    ReportStarting("3");
    if (!configuration_.ReadMainConfiguration()) PrintInfo("        Error reading Main saved configuration.");
}

Agent::~Agent() {
    ShutDown();
    while (!facilities_.empty()) facilities_.pop_back();
}

bool Agent::Start(int keyboard) {
    pipe_.InitAlertPipe();
    ReportStarting("5");
    if (!StartCommunications()) return false;
    ReportStarting("6");
    configuration_.SaveMainConfiguration();

    ReportStarting("8");
    state_.requested_facilities = GetRegisteredDriverConfig().value_or(0);
    const FacilityMask start_mask = state_.requested_facilities & GetMaskOfNonPortableFeatures();
    if (GetScaleOfDriverResources(start_mask) != 0 && !OpenDriver()) return false;
    for (const auto& facility : facilities_) {
        StartFacility(*facility, start_mask);
        ReportStarting("10");
    }
    log_.WriteLogEvent({.id = LogId::AgentStarted});

    // A facility that runs only because another rests on it is not offered to managers.
    SetLaunched(state_.launched_facilities & start_mask);
    for (AgentFacility* facility : started_) facility->LoadSavedStrategy();

    ReportStarting("11");
    commands_.StartConsole();
    console_thread_ = std::jthread(ConsoleInputThread, keyboard, std::cref(state_.Stopping()),
                                   [this](std::string_view line) { commands_.ExecuteTyped(line); });
    state_.phase = AgentPhase::Serving;
    AnnounceStart();
    return true;
}

bool Agent::StartCommunications() {
    if (!udp_.Start()) return StopWith("Error initializing TCP/IP communication.");
    if (!listener_.CreateManagerListener()) return StopWith("Unknown Error launching the Auxiliary Process.");
    if (log_.StartEventLog()) log_flush_thread_ = std::jthread(LogFlushThread, std::cref(state_), std::ref(log_));
    alerts_.StartAlertSender(AlertDelivery(link_, udp_, pipe_));
    listener_.StartManagerLink();
    listener_check_.Start();
    return true;
}

bool Agent::OpenDriver() {
    const std::string_view name = ProgramFileName(Program::Driver);
    if (!driver_.OpenQuorvaneDriver()) return StopWith(fmt::sprintf("Error opening the Quorvane driver \"%s\"", name));
    const uint32_t version = driver_.GetQuorvaneDriverVersion();
    if (version == kDriverVersion) return true;
    PrintInfo(fmt::sprintf("        Invalid %s:", name));
    return StopWith(fmt::sprintf("             VersionID=%s instead of %s", VersionText(static_cast<uint16_t>(version)),
                                 VersionText(kDriverVersion)));
}

void Agent::StartFacility(AgentFacility& facility, FacilityMask start_mask) {
    const Facility number = facility.Number();
    const char* name = GetFacilityNameString(fmt::underlying(number));
    const FacilityMask before = state_.launched_facilities;
    if (number != Facility::Agent) {
        if (!Includes(GetScaleOfAgentsResources(start_mask), number)) {
            return PrintInfo(fmt::sprintf("------ %s has not been installed", name));
        }
        SetLaunched(before | MaskOf(number));
    }
    if (facility.Start()) return started_.push_back(&facility);
    SetLaunched(before);
    PrintInfo(fmt::sprintf("********  Failed to launch %s", name));
}

void Agent::SetLaunched(FacilityMask mask) {
    state_.launched_facilities = mask;
    state_.active_facilities = mask;
}

void Agent::AnnounceStart() {
    PrintInfo(" ");
    host_.Report(ServiceState::Running, "MainQuorvaneProcess 13");
    PrintInfo("   --------------------");
    PrintInfo(fmt::sprintf("The QUORVANE PROCESSOR (Version %s) has started successfully.", VersionText()));
    if (state_.active_facilities == 0) PrintInfo("        None of Quorvane Drivers encountered ! ! !");
    PrintInfo("   --------------------\n");
    ShowAgentAddress(services_);
    PrintInfo(" ");
}

bool Agent::DriverHasGone() {
    if (driver_.IsOpen()) driver_.GetQuorvaneDriverVersion();  // a call is what finds the connection broken
    return driver_.IsBroken();
}

void Agent::ShutDown() {
    const AgentPhase phase = state_.phase.exchange(AgentPhase::Stopping);
    if (phase == AgentPhase::Stopping) return;

    // First all who call into the facilities, then the facilities' own threads. What is saved then holds still.
    state_.StopRunning();
    if (console_thread_.joinable()) console_thread_.join();
    listener_check_.Stop();
    listener_.StopManagerLink();
    udp_.Stop();
    std::for_each(started_.rbegin(), started_.rend(), std::mem_fn(&AgentFacility::Stop));
    ReportStopping("30");

    if (phase == AgentPhase::Serving) {
        configuration_.SaveMainConfiguration();
        for (AgentFacility* facility : started_) facility->SaveConfiguration();
        ReportStopping("33");
    }
    StopCommunications();
    ReportStopping("35");
    driver_.KMFileClose();
    pipe_.CloseAlertPipe();
}

void Agent::StopCommunications() {
    alerts_.StopAlertSender();
    if (log_flush_thread_.joinable()) log_flush_thread_.join();
    log_.WriteLogEvent({.id = LogId::AgentStopped});
    log_.StopEventLog();
}

void Agent::ReportStarting(std::string_view step) {
    host_.Report(ServiceState::StartPending, fmt::format("MainQuorvaneProcess {}", step));
}

void Agent::ReportStopping(std::string_view step) {
    host_.Report(ServiceState::StopPending, fmt::format("ShutDown {}", step));
}

}  // namespace quorvane::agent
