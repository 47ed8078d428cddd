#pragma once

#include <optional>

#include "driver/core/icmp_error.h"
#include "platform/bytes.h"
#include "protocol/nat_event.h"

namespace quorvane::driver {

// What the tables say that one end of a datagram becomes.
struct Assignment {
    NatKind kind = NatKind::None;
    uint32_t address = 0;
    std::optional<uint16_t> port;  // only a single address changes it
    bool exhausted = false;        // there would be an assignment, but nothing is free

    static Assignment Exhausted() { return {.exhausted = true}; }
    explicit operator bool() const { return kind != NatKind::None; }
};

enum class End { Source, Destination };

// How a frame going out stands to its conversation, as far as the frame shows. A frame from the card may be forged,
// so only what the inside opened may take what is scarce: a lease, or another's room in a table.
enum class Turn {
    Opens,      // a SYN without ACK, an ICMP request, a datagram that answers none from the card
    Continues,  // any other TCP segment
    Answers,  // a SYN with ACK, a reset, an FTP server's SYN, an ICMP reply or error, a datagram that answers one from
              // the card; and a later fragment, which goes as its first has gone
};

// Writes the assignment into a datagram, or into the start of one that an ICMP error quotes, and keeps the checksums
// that are there right.
void Readdress(MutableByteView datagram, End end, const Assignment& assignment);

// `end` is the message's end that `assignment` is for and that has `address` now. False, with nothing changed, when
// the quoted datagram's opposite end is another host.
bool TranslateQuote(const IcmpError& error, End end, uint32_t address, const Assignment& assignment);

}  // namespace quorvane::driver
