#pragma once

#include "driver/core/record_queue.h"
#include "platform/address.h"
#include "protocol/fw_event.h"
#include "protocol/nat_event.h"

namespace quorvane::driver {

// What NAT has to tell the agent.
struct NatLog {
    NatCounters counters;
    RecordQueue<NatEventRecord, NatEventBuffer::kMaxRecords> events;

    // `info` is of the frame that gave rise to the event.
    void Report(NatEventType type, NatKind kind, const FrameInfo& info, Endpoint first, Endpoint second = {});
};

}  // namespace quorvane::driver
