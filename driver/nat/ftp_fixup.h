#pragma once

#include "driver/core/frame.h"
#include "driver/core/ftp_address.h"
#include "driver/nat/sequence_deltas.h"

namespace quorvane::driver {

// The address in an outgoing segment's text, if it can be rewritten. Part of a fragmented segment is elsewhere, and
// a damaged one must not be given a fresh checksum.
std::optional<FtpAddress> RewritableFtpAddress(const Frame& frame);

// Keeps translated TCP connections whole while the addresses in their FTP texts are replaced.
class FtpFixup {
public:
    // For every outgoing segment, after its translation.
    void ShiftSequence(Frame& frame);

    // Whether the connection has, or may be given, the entry that a rewrite needs; `idle_seconds` is how long an
    // entry must have been unused for another to take it.
    bool HasRoomFor(const Flow& translated, uint32_t now, uint32_t idle_seconds) const {
        return deltas_.HasRoomFor(translated, now, idle_seconds);
    }

    // By how much the segment grows when `old_text` is replaced.
    static int Growth(const FtpAddress& old_text, Endpoint announced);

    // Before ShiftSequence, for a segment that has an address text, once HasRoomFor has said yes.
    void ReplaceAddress(Frame& frame, const FtpAddress& old_text, Endpoint announced, uint32_t idle_seconds);

    // For every incoming segment, before its translation.
    void ShiftAcknowledgement(Frame& frame);

    size_t ConnectionCount() const { return deltas_.CountInUse(); }

private:
    SequenceDeltas deltas_;
};

}  // namespace quorvane::driver
