#include "driver/nat/nat.h"

namespace quorvane::driver {

Verdict Nat::NatInbound(Frame& frame) {
    const FrameInfo& info = frame.info;
    awaits_passing_ = false;
    if (frame.IsEarlyFragment() && !FindPortsOfEarlyFragment(frame)) {
        const bool known = port_map_.Talks(info.destination, info.source);
        return held_.Hold(frame, known) ? Verdict::TakenOver : Verdict::Drop;
    }
    // Also for a datagram that is this machine's own and stays untranslated.
    if (frame.IsFragment() && !frame.IsLaterFragment()) held_.NatReindicate(frame);

    const std::optional<IcmpError> error = IcmpError::In(frame);
    if (error && !error->IsWhole()) return Untranslated(info, {});
    Assignment local = networks_.LocalFor(info.destination);
    if (!local) local = LocalBehindSingleAddress(frame, error);
    if (!local) {
        const Verdict verdict = Untranslated(info, local);
        const bool says_whether_it_opens = info.protocol == kProtocolTcp || info.protocol == kProtocolIcmp;
        // What the firewall then drops never reached the host, and makes nothing that it sends an answer.
        if (verdict == Verdict::Pass && !says_whether_it_opens && !frame.IsLaterFragment()) {
            unanswered_ = Flow::Of(info);
            awaits_passing_ = true;
        }
        return verdict;
    }

    if (error) TranslateInboundError(*error, info, local);
    TranslateDestination(frame, local);
    return Verdict::Translated;
}

void Nat::InboundPassed(const Frame&) {
    if (awaits_passing_) card_openings_.Note(unanswered_);
    awaits_passing_ = false;
}

// The first fragment may have come after all, and been pushed out of the fragment cache.
bool Nat::FindPortsOfEarlyFragment(Frame& frame) {
    FrameInfo& info = frame.info;
    const Slot port = port_map_.FindPortOfDatagram(info.destination, info.source, frame.Identification());
    if (port == kNoSlot) return false;
    info.source_port = port_map_.PortAt(port).remote;
    info.destination_port = port_map_.PortAt(port).mapped;
    info.flags |= kFramePortsValid;
    return true;
}

Assignment Nat::LocalBehindSingleAddress(const Frame& frame, const std::optional<IcmpError>& error) {
    const Flow flow = error ? error->ReversedFlow() : Flow::Of(frame.info);
    if (flow.destination != frame.info.destination || !IsSingleAddress(flow.destination)) return {};

    if (!(error ? error->QuotesPorts() : frame.info.PortsValid())) {
        // A host that merely talks to a partner gateway, as a console does, must not draw off the agent's tunnel.
        const Slot pair = port_map_.FindPortlessPair(flow.destination, flow.source, frame.info.IsAgentTraffic());
        return pair != kNoSlot ? Assignment{NatKind::SingleAddress, port_map_.PairAt(pair).local} : Assignment{};
    }
    const Slot port = port_map_.FindPort(flow);
    if (port == kNoSlot) return {};
    if (frame.IsFragment()) port_map_.RememberDatagram(port, frame.Identification());
    const PortMap::Port& entry = port_map_.PortAt(port);
    return {NatKind::SingleAddress, port_map_.PairAt(entry.pair).local, entry.local};
}

void Nat::TranslateInboundError(const IcmpError& error, const FrameInfo& info, const Assignment& local) {
    if (!TranslateQuote(error, End::Destination, info.destination, local)) return;
    if (const std::optional<uint32_t> gateway = error.Gateway(); gateway && local.kind != NatKind::SingleAddress) {
        if (const Assignment inside = networks_.LocalFor(*gateway)) error.SetGateway(inside.address);
    }
    log_.Report(NatEventType::InboundIcmpError, local.kind, info, {info.destination}, {local.address});
}

void Nat::TranslateDestination(Frame& frame, const Assignment& local) {
    FrameInfo& info = frame.info;
    const Endpoint global{info.destination, info.destination_port};
    if (frame.HasHeaderOf(kProtocolTcp)) ftp_.ShiftAcknowledgement(frame);
    Readdress(frame.Datagram(), End::Destination, local);
    info.destination = local.address;
    if (info.PortsValid()) info.destination_port = local.port.value_or(global.port);
    log_.Report(NatEventType::DestinationTranslated, local.kind, info, global,
                {info.destination, info.destination_port});
}

}  // namespace quorvane::driver
