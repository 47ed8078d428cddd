#pragma once

#include "driver/core/record_queue.h"
#include "protocol/fw_event.h"

namespace quorvane::driver {

using FwEventQueue = RecordQueue<FwEventRecord, FwEventBuffer::kMaxRecords>;

}  // namespace quorvane::driver
