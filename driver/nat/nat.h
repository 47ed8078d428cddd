#pragma once

#include <vector>

#include "driver/core/hooks.h"
#include "driver/core/ioctl.h"
#include "driver/nat/card_openings.h"
#include "driver/nat/ftp_fixup.h"
#include "driver/nat/global_networks.h"
#include "driver/nat/held_fragments.h"
#include "driver/nat/port_map.h"
#include "driver/nat/segment_split.h"

namespace quorvane::driver {

// Network address translation: local addresses become global ones on the way out, and local again on the way in.
class Nat : public FacilityHooks {
public:
    Nat(DriverState& state, Backlog& backlog) : state_(state), backlog_(backlog), held_(log_, backlog) {}

    Verdict Inbound(Frame& frame) override { return Count(NatInbound(frame), log_.counters.inbound); }
    Verdict Outbound(Frame& frame) override { return Count(NatOutbound(frame), log_.counters.outbound); }
    bool WantsEarlyFragment(const Frame& frame) const override { return IsSingleAddress(frame.info.destination); }
    void InboundPassed(const Frame& frame) override;
    IoctlResult NatIoctl(IoctlRequest& request);

    // Once a minute.
    void NatAgeing();

    bool HasEvents() const { return !log_.events.Empty(); }

private:
    // The send side, in nat_outbound.cpp.
    Verdict NatOutbound(Frame& frame);
    Turn TurnOf(const Frame& frame) const;
    Assignment SingleAddressFor(const FrameInfo& info, const std::optional<IcmpError>& error, Turn turn);
    uint16_t FtpDataPort(const FtpAddress& ftp, const Assignment& control);
    bool MayRewrite(const Frame& frame, const Assignment& global) const;
    uint32_t IdleSeconds() const;
    bool TranslateSource(Frame& frame, const Assignment& global, const std::optional<FtpAddress>& ftp);
    bool FitsTheCard(Frame& frame, int growth, size_t text_end);

    // The receive side, in nat_inbound.cpp.
    Verdict NatInbound(Frame& frame);
    bool FindPortsOfEarlyFragment(Frame& frame);
    Assignment LocalBehindSingleAddress(const Frame& frame, const std::optional<IcmpError>& error);
    void TranslateInboundError(const IcmpError& error, const FrameInfo& info, const Assignment& local);
    void TranslateDestination(Frame& frame, const Assignment& local);

    // What both share, in nat.cpp.
    static Verdict Count(Verdict verdict, NatCounters::Frames& counters);
    Verdict Untranslated(const FrameInfo& info, const Assignment& failed) const;
    uint32_t GlobalOf(const NatSingleRange& range) const;
    std::optional<uint32_t> SingleAddressOf(uint32_t local) const;
    bool IsSingleAddress(uint32_t global) const;

    // The control functions, in nat_control.cpp.
    bool SetAgentPorts(IoctlRequest& request);
    bool SetCounters(IoctlRequest& request);
    bool GetCounters(IoctlRequest& request);
    bool ReadEvents(IoctlRequest& request);
    bool LoadTable(IoctlRequest& request);
    bool SetIpsecValue(IoctlRequest& request);
    bool SetDialupAddress(IoctlRequest& request);

    DriverState& state_;
    Backlog& backlog_;
    NatMainSettings settings_{.pass_untranslated = 1};  // a gateway without a NAT strategy must not be shut
    std::vector<NatSingleRange> single_ranges_;
    uint32_t dialup_address_ = 0;
    NatAgentPorts agent_ports_;
    NatLog log_;
    NatEventBuffer event_buffer_;  // kept for its storage
    GlobalNetworks networks_{log_, state_.host};
    PortMap port_map_{state_, settings_};
    HeldFragments held_;
    FtpFixup ftp_;
    CardOpenings card_openings_;
    Flow unanswered_;  // the frame in the inbound chain, while awaits_passing_
    Bytes split_;      // the memory of a segment's second part
    // The fragmented ICMP datagrams whose first fragment went out translated. A later fragment cannot tell whether
    // it belongs to an error, whose quote may run on into it, so a covered host's goes out only after such a first;
    // their host sends them one after another, so the latest few are enough.
    static constexpr size_t kTranslatedIcmpKept = 16;
    std::array<DatagramId, kTranslatedIcmpKept> translated_icmp_{};
    size_t next_translated_icmp_ = 0;
};

}  // namespace quorvane::driver
