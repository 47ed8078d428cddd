#pragma once

#include "driver/core/flow.h"
#include "driver/core/frame.h"

namespace quorvane::driver {

// An ICMP message that quotes the start of the datagram it is about. That datagram went the other way, and its
// sender knows it only by the addresses that it gave it.
class IcmpError {
public:
    static std::optional<IcmpError> In(const Frame& frame);

    // Whether enough is quoted to tell the conversation, and all of it is here to be rewritten: the rest of a
    // fragmented error lies in other frames, out of reach of its checksum. The rest may be called only then.
    bool IsWhole() const;

    // The quoted datagram's ends, turned round to run the way that the message does.
    Flow ReversedFlow() const;
    bool QuotesPorts() const;

    // After a change to the quote, the checksum must be renewed.
    MutableByteView Quote() const { return message_.subspan(icmp::kSize); }
    void RenewChecksum() const;

    // The router that a redirect names.
    std::optional<uint32_t> Gateway() const;
    void SetGateway(uint32_t address) const;

private:
    IcmpError(MutableByteView message, bool fragment) : message_(message), fragment_(fragment) {}

    MutableByteView message_;
    bool fragment_;
};

}  // namespace quorvane::driver
