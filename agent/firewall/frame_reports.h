#pragma once

#include "protocol/alert_record.h"
#include "protocol/connection_messages.h"
#include "protocol/fw_event.h"
#include "protocol/log_record.h"

// A frame as a session's key, as an alert and as a log event.
namespace quorvane::agent {

constexpr uint16_t kFtpPort = 21;
constexpr uint16_t kTelnetPort = 23;

inline SessionKey KeyOf(const FrameInfo& frame) {
    const auto protocol = static_cast<uint8_t>(frame.protocol);
    if (!HasPorts(protocol)) return {.source = frame.source, .destination = frame.destination, .protocol = protocol};
    return {frame.source, frame.destination, frame.source_port, frame.destination_port, protocol};
}

inline AlertRecord FrameAlert(AlertId id, const FrameInfo& frame, uint16_t action) {
    return {.source = frame.source,
            .destination = frame.destination,
            .protocol = frame.protocol,
            .action = action,
            .id = id,
            .source_port = frame.source_port,
            .destination_port = frame.destination_port};
}

// `Ends` is a frame or a session's key.
template <typename Ends>
LogRecord FrameEvent(LogId id, const Ends& ends, uint16_t action) {
    return {.id = id,
            .source = ends.source,
            .source_port = ends.source_port,
            .destination = ends.destination,
            .destination_port = ends.destination_port,
            .protocol = ends.protocol,
            .action = action};
}

}  // namespace quorvane::agent
