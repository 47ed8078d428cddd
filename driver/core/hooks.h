#pragma once

#include "driver/core/frame.h"

namespace quorvane::driver {

enum class Verdict {
    Refuse,  // for want of a record or a table entry
    Drop,
    Pass,
    Translated,  // passes, with another address
    TakenOver,   // the facility has kept a copy
};

// A facility's place in the two chains. Its hooks see IP frames only, and may change them in place.
class FacilityHooks {
public:
    virtual ~FacilityHooks() = default;

    virtual Verdict Inbound(Frame& frame) = 0;
    virtual Verdict Outbound(Frame& frame) = 0;

    // Whether the inbound hook deals with this fragment although its ports are not known. Unless a hook finds
    // them, the fragment does not pass.
    virtual bool WantsEarlyFragment(const Frame&) const { return false; }

    // Told of an inbound frame that it translated, or asked about, once every facility has passed it, the firewall
    // too, which comes last. A frame of a known conversation that nobody translates pays for no call.
    virtual void InboundPassed(const Frame&) {}

    // Whether the inbound hook asked to hear whether the frame that it has just seen passes.
    bool AwaitsPassing() const { return awaits_passing_; }

protected:
    bool awaits_passing_ = false;
};

// Decides on ARP frames in the facilities' stead. True lets the frame go on.
class ArpHooks {
public:
    virtual ~ArpHooks() = default;

    virtual bool ArpInbound(Frame& frame) = 0;
    virtual bool ArpOutbound(Frame& frame) = 0;
};

}  // namespace quorvane::driver
