#include "driver/core/frame_path.h"

#include "driver/core/agent_traffic.h"

namespace quorvane::driver {
namespace {

bool GoesOn(Verdict verdict) {
    return verdict == Verdict::Pass || verdict == Verdict::Translated;
}

}  // namespace

FramePath::FramePath(const DriverState& state, ArpHooks& arp, FrameSink& sink)
    : state_(state), arp_(arp), sink_(sink), copy_(kMaxLinkHeader + ipv4::kMaxTotalLength + kSpareBytes) {}

void FramePath::Attach(Facility facility, FacilityHooks& hooks) {
    if (Includes(GetScaleOfDriverResources(state_.installed), facility)) chain_.push_back({facility, &hooks});
}

void FramePath::Run(ChainEntry entry, ByteView bytes) {
    if (bytes.size() + kSpareBytes > copy_.size()) return;
    CopyBytes(bytes, copy_);
    Frame frame{.buffer = MutableByteView(copy_).first(bytes.size() + kSpareBytes),
                .length = bytes.size(),
                .medium = state_.medium};
    if (!Passes(entry, frame)) return;
    if (entry.direction == Direction::Outbound) {
        sink_.SendDown(frame.Whole());
    } else {
        sink_.IndicateUp(frame.Whole());
    }
}

bool FramePath::Passes(ChainEntry entry, Frame& frame) {
    const FrameClass frame_class = ParseFrame(frame);
    if (frame_class != FrameClass::Parsed) return frame_class == FrameClass::Foreign;
    frame.info.time = state_.seconds;
    frame.info.direction = entry.direction;
    frame.info.tag = entry.tag != 0 ? entry.tag : NextTag();

    const bool outbound = entry.direction == Direction::Outbound;
    if (frame.IsArp()) return (outbound ? arp_.ArpOutbound(frame) : arp_.ArpInbound(frame)) && !chain_.empty();
    const std::optional<FragmentPortCache::First> first = fragment_ports_.LookupFragmentPorts(frame);
    MarkAgentTraffic(state_, frame.info);
    // What the inside sends is its own, and may leave through the tunnel; what comes from the card may be forged,
    // and is kept only if it gets in.
    if (outbound) {
        if (first) fragment_ports_.Remember(*first);
        return RunOutboundChain(entry.start, frame);
    }
    const bool passes = RunInboundChain(entry.start, frame);
    if (passes && first) fragment_ports_.Remember(*first);
    return passes;
}

// In both chains a frame that no facility has examined does not pass.
bool FramePath::RunInboundChain(Facility start, Frame& frame) {
    bool examined = false;
    FacilityHooks* told = nullptr;
    for (auto link = chain_.rbegin(); link != chain_.rend(); ++link) {
        if (link->facility > start) continue;
        if (frame.IsEarlyFragment() && !link->hooks->WantsEarlyFragment(frame)) continue;
        const Verdict verdict = link->hooks->Inbound(frame);
        if (!GoesOn(verdict)) return false;
        // Only now is it known whether a global address stands for this machine or for another.
        if (verdict == Verdict::Translated) {
            MarkAgentTraffic(state_, frame.info);
            told = link->hooks;
        }
        if (link->hooks->AwaitsPassing()) told = link->hooks;
        examined = true;
    }
    if (!examined || frame.IsEarlyFragment()) return false;
    if (told != nullptr) told->InboundPassed(frame);
    return true;
}

bool FramePath::RunOutboundChain(Facility start, Frame& frame) {
    if (frame.IsEarlyFragment()) return false;
    bool examined = false;
    for (const Link& link : chain_) {
        if (link.facility < start) continue;
        if (!GoesOn(link.hooks->Outbound(frame))) return false;
        examined = true;
    }
    return examined;
}

uint8_t FramePath::NextTag() {
    if (++last_tag_ == 0) ++last_tag_;
    return last_tag_;
}

}  // namespace quorvane::driver
