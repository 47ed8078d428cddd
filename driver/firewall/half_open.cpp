#include "driver/firewall/half_open.h"

#include <limits>

namespace quorvane::driver {
namespace {

constexpr int kProbes = 2;
constexpr int64_t kProbeSpacing = 2;  // less than the period of ageing, so the next pass sends the next reset
constexpr int64_t kLeastTimeOut = 150;
constexpr int64_t kLongAgo = std::numeric_limits<int64_t>::min();

bool IsOutbound(const FrameInfo& info) {
    return info.direction == Direction::Outbound;
}

}  // namespace

void HalfOpenTracker::HalfOpenTrack(const Frame& frame) {
    if (settings_.enabled == 0 || !frame.HasHeaderOf(kProtocolTcp)) return;
    const auto has = [&](uint8_t flags) { return (frame.info.tcp_flags & flags) != 0; };
    if (has(kTcpRst)) return;
    // The segment that completes a handshake may already carry data.
    if (!has(kTcpSyn | kTcpFin)) return OnSegment(frame);
    if (has(kTcpPsh)) return;
    if (has(kTcpFin)) return OnFin(frame.info);
    return has(kTcpAck) ? OnSynAck(frame) : OnSyn(frame);
}

void HalfOpenTracker::OnSyn(const Frame& frame) {
    const FrameInfo& info = frame.info;
    const Flow flow = Flow::Of(info);
    const uint32_t acknowledgement = Get(frame.Transport(), tcp::kSequence) + 1;
    if (Find(flow, IsOutbound(info), acknowledgement) != nullptr || (records_.Full() && !MakeRoom(info.time))) return;
    const Slot slot = records_.Take();
    index_.MoveToFront(HashOf(flow), slot);
    records_[slot] = {.flow = flow,
                      .entry = {info.direction, Facility::Firewall, info.tag},
                      .expected_acknowledgement = acknowledgement,
                      .state = State::SynSeen,
                      .syn_time = info.time,
                      .reference_time = info.time,
                      .reset = TcpReset(frame)};
    HalfOpenEvent(info, kHalfOpenSyn);
}

void HalfOpenTracker::OnSynAck(const Frame& frame) {
    const FrameInfo& info = frame.info;
    Record* record = Find(Flow::Of(info).Reversed(), !IsOutbound(info), Get(frame.Transport(), tcp::kAcknowledgement));
    if (record == nullptr || record->state != State::SynSeen) return;
    record->state = State::SynAckSeen;
    record->reference_time = info.time;
    HalfOpenEvent(info, kHalfOpenSynAck);
}

void HalfOpenTracker::OnSegment(const Frame& frame) {
    const FrameInfo& info = frame.info;
    Record* record = Find(Flow::Of(info), IsOutbound(info), Get(frame.Transport(), tcp::kSequence));
    if (record == nullptr || record->state != State::SynAckSeen) return;
    // The record lingers, so that a late copy of the SYN is not taken for a new attempt.
    const int64_t linger = std::min<int64_t>(2 * (record->reference_time - record->syn_time), settings_.probe_age);
    Finish(*record, info.time + linger - TimeOut());
    HalfOpenEvent(info, kHalfOpenEstablished);
}

void HalfOpenTracker::OnFin(const FrameInfo& info) {
    const Flow flow = Flow::Of(info);
    index_.ForEach(HashOf(flow), [&](Slot slot) {
        Record& record = records_[slot];
        if (record.Is(flow, IsOutbound(info))) Finish(record, kLongAgo);
    });
}

HalfOpenTracker::Record* HalfOpenTracker::Find(const Flow& flow, bool outbound, uint32_t acknowledgement) {
    const Slot found = index_.Find(HashOf(flow), [&](Slot slot) {
        return records_[slot].Is(flow, outbound) && records_[slot].expected_acknowledgement == acknowledgement;
    });
    return found != kNoSlot ? &records_[found] : nullptr;
}

void HalfOpenTracker::HalfOpenAgeing(uint32_t seconds) {
    const int64_t now = seconds;
    records_.FromOldest([&](Slot slot) {
        Record& record = records_[slot];
        // A record outlives the time-out until it has had its resets.
        const bool unfinished = settings_.enabled != 0 && record.state != State::Finished;
        if (unfinished && record.reference_time < now - settings_.probe_age) {
            HalfOpenProbe(record);
        } else if (record.reference_time < now - TimeOut()) {
            Free(slot);
        }
    });
}

void HalfOpenTracker::HalfOpenProbe(Record& record) {
    HalfOpenEvent({.source = record.flow.source,
                   .destination = record.flow.destination,
                   .source_port = record.flow.source_port,
                   .destination_port = record.flow.destination_port,
                   .protocol = kProtocolTcp,
                   .tcp_flags = kTcpRst,
                   .tag = record.entry.tag},
                  kHalfOpenReset);
    backlog_.Add(record.entry, record.reset.View());
    if (++record.probes == kProbes) return Finish(record, kLongAgo);
    record.state = State::Probed;
    record.reference_time += kProbeSpacing;
}

void HalfOpenTracker::Finish(Record& record, int64_t reference_time) {
    record.state = State::Finished;
    record.reference_time = reference_time;
    finished_.MoveToFront(reference_time == kLongAgo ? kDone : kLingering, static_cast<Slot>(&record - &records_[0]));
}

// A full table would keep out the attempts that need following: a record that only waits to be freed makes way, the
// one finished first. One still due its resets never does, nor one that lingers to know a late copy of its SYN.
bool HalfOpenTracker::MakeRoom(int64_t now) {
    Slot slot = finished_.Back(kDone);
    if (slot == kNoSlot) {
        slot = finished_.Back(kLingering);
        while (slot != kNoSlot && records_[slot].reference_time > now - TimeOut()) slot = finished_.Previous(slot);
    }
    if (slot == kNoSlot) return false;
    Free(slot);
    return true;
}

void HalfOpenTracker::Free(Slot slot) {
    index_.Remove(slot);
    finished_.Remove(slot);
    records_.Free(slot);
}

void HalfOpenTracker::HalfOpenEvent(FrameInfo info, uint16_t code) {
    info.direction = Direction::HalfOpen;
    events_.QueueAppend({.frame = info, .reason = code});
}

int64_t HalfOpenTracker::TimeOut() const {
    return std::max(settings_.probe_age + kProbes * kProbeSpacing, kLeastTimeOut);
}

}  // namespace quorvane::driver
