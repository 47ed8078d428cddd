#include "agent/nat/nat_facility.h"

#include "agent/core/debug_text.h"
#include "protocol/counters_messages.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {
namespace {

// A wait ends as soon as the driver has events; a read without any only brings the table sizes up to date.
constexpr Milliseconds kLongestWait{1000};

constexpr const char* kFilterHelp[] = {
    kDebugFilterHelpHeading,
    "-f2:<0xPF>.<0xCMF>",
    " PF  Protocol Flags    : 0 - Any, 1=ICMP | 2=UDP | 4=TCP | 8=ICMP_DATA",
    " CMF ConvertMode Flags : 0 - Any, otherwise:",
    "                     1=Static | 2=Dynamic | 4=SingleAddress",
};

}  // namespace

std::vector<RequestRoute> NatFacility::Routes() {
    using enum Request;
    using std::bind_front;
    return {
        {ClearNatCounters, Role::Commander, Facility::Nat, bind_front(&NatFacility::ClearNatCounters, this)},
        {GetNatCounters, Role::AlertReceiver, Facility::Nat, bind_front(&NatFacility::GetNatCounters, this)},
        {LoadNatMainSettings, Role::Commander, Facility::Nat, bind_front(&NatInstaller::LoadMainSettings, &installer_)},
        {LoadNatStatics, Role::Commander, Facility::Nat, bind_front(&NatInstaller::LoadStatics, &installer_)},
        {LoadNatDynamics, Role::Commander, Facility::Nat, bind_front(&NatInstaller::LoadDynamics, &installer_)},
        {LoadNatOneAddresses, Role::Commander, Facility::Nat, bind_front(&NatInstaller::LoadOneAddresses, &installer_)},
    };
}

bool NatFacility::Start() {
    thread_ = std::jthread([this] { NAT_FrameProcessor(); });
    return true;
}

void NatFacility::NAT_FrameProcessor() {
    DriverQueueWaiter events(DriverQueue::NatEvents);
    while (services_.state.Running()) {
        events.Wait(kLongestWait, &services_.state.Stopping());
        std::optional<NatEventBuffer> buffer = driver_.ReadNatEvents();
        if (!buffer) continue;
        for (const NatEventRecord& record : buffer->records) Report(record);
        const std::lock_guard lock(mutex_);
        last_read_ = std::move(*buffer);
    }
}

void NatFacility::Report(const NatEventRecord& record) {
    if (IsDebugged(Facility::Nat) && filter_.load().Passes(record)) PrintDebug(Facility::Nat, NatEventLine(record));
    if (record.type == NatEventType::NoLease || record.type == NatEventType::LeaseTakenOver) {
        services_.log.WriteLogEvent(
            {.id = LogId::NatMapping, .source = record.first_address, .destination = record.second_address});
    }
}

Answer NatFacility::ClearNatCounters(RequestContext& request) {
    if (!request.body.empty()) return Reply::IncorrectData;
    if (request.IsRepeat()) return Reply::Ok;
    if (!driver_.SetNatCounters({})) return Reply::DriverAbsent;
    request.MarkApplied();
    services_.log.WriteLogEvent({.id = LogId::NatCountersCleared, .manager = request.peer});
    return Reply::Ok;
}

Answer NatFacility::GetNatCounters(RequestContext& request) {
    if (!request.body.empty()) return Reply::IncorrectData;
    const std::optional<NatCounters> counters = driver_.GetNatCounters();
    if (!counters) return Reply::DriverAbsent;
    const LogSizes log = services_.log.GetLogSizes();
    const NatCountersReply reply{.translated = counters->outbound.translated + counters->inbound.translated,
                                 .leases_granted = counters->leases_granted,
                                 .leases_ended = counters->leases_taken_over + counters->leases_expired,
                                 .leases_in_use = counters->leases_in_use,
                                 .log_capacity = log.capacity,
                                 .log_records = log.held,
                                 .driver = *counters,
                                 .strategy = installer_.Current()};
    return {Reply::Ok, Encoded(EncodeNatCountersReply, reply)};
}

bool NatFacility::SetDebugFilter(std::string_view arguments) {
    if (const auto flags = TakeFilterFlags<2>(arguments)) {
        filter_ = NatDebugFilter{.protocols = flags->front(), .kinds = flags->back()};
    } else {
        for (const char* line : kFilterHelp) ShowLine(line);
    }
    const NatDebugFilter filter = filter_;
    ShowLine("Settings now are: %x.%x", filter.protocols, filter.kinds);
    return true;
}

bool NatFacility::ShowState(std::string_view /*arguments*/) {
    const std::lock_guard lock(mutex_);
    ShowLine("        Number of non-static Mappings:");
    ShowLine("%5d=Dynamic        %5d=OneAddress_IP-pairs", last_read_.leases, last_read_.address_pairs);
    ShowLine("        Traffic watching:");
    ShowLine("%5d=CorrectedTCP-s %5d=OneAddrSessions %5d=FragmentedSegments", last_read_.sequence_deltas,
             last_read_.port_entries, last_read_.held_fragments);
    return true;
}

}  // namespace quorvane::agent
