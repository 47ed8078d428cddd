#include "driver/nat/nat.h"

namespace quorvane::driver {

Verdict Nat::NatOutbound(Frame& frame) {
    const FrameInfo& info = frame.info;
    const std::optional<IcmpError> error = IcmpError::In(frame);
    const Turn turn = TurnOf(frame);
    // A host that has an assignment must not leave under its local address because what it sent cannot be read.
    if (error && !error->IsWhole()) {
        const Assignment global = networks_.GlobalFor(info, turn);
        const bool covered = global || global.exhausted || SingleAddressOf(info.source);
        // An earlier datagram of the same identification no longer lets the others out.
        if (frame.IsFragment()) std::ranges::replace(translated_icmp_, DatagramId::Of(frame), DatagramId{});
        return Untranslated(info, covered ? Assignment::Exhausted() : Assignment());
    }
    if (frame.IsLaterFragment() && info.protocol == kProtocolIcmp &&
        std::ranges::count(translated_icmp_, DatagramId::Of(frame)) == 0 &&
        (networks_.Covers(info.source) || SingleAddressOf(info.source))) {
        return Untranslated(info, Assignment::Exhausted());
    }
    // A host may report on a datagram that it forwarded, as a router does: the report must not carry out the local
    // address of another host that an assignment hides.
    if (error) {
        const uint32_t about = error->ReversedFlow().source;
        const bool hidden = networks_.Covers(about) || SingleAddressOf(about);
        if (about != info.source && hidden) return Untranslated(info, Assignment::Exhausted());
    }

    Assignment global = networks_.GlobalFor(info, turn);
    if (!global) {
        const Assignment shared = SingleAddressFor(info, error, turn);
        if (!shared) return Untranslated(info, global.exhausted ? global : shared);
        global = shared;
    }
    const std::optional<FtpAddress> ftp = RewritableFtpAddress(frame);
    if (ftp && !MayRewrite(frame, global)) return Verdict::Refuse;
    if (error && TranslateQuote(*error, End::Source, info.source, global)) {
        log_.Report(NatEventType::OutboundIcmpError, global.kind, info, {info.source}, {global.address});
    }
    const DatagramId datagram = DatagramId::Of(frame);  // as the later fragments will come
    if (!TranslateSource(frame, global, ftp)) return Verdict::Refuse;
    if (info.protocol == kProtocolIcmp && frame.IsFragment() && !frame.IsLaterFragment()) {
        translated_icmp_[next_translated_icmp_++ % translated_icmp_.size()] = datagram;
    }
    return Verdict::Translated;
}

// A connection whose text is rewritten needs its own sequence delta, and must not take another's that is in use.
bool Nat::MayRewrite(const Frame& frame, const Assignment& global) const {
    const FrameInfo& info = frame.info;
    const Flow translated{global.address, info.destination, global.port.value_or(info.source_port),
                          info.destination_port};
    return ftp_.HasRoomFor(translated, info.time, IdleSeconds());
}

// At least a second: what is used in this very second never makes way.
uint32_t Nat::IdleSeconds() const {
    constexpr uint32_t kNever = UINT32_MAX;
    return settings_.ageing != 0 ? std::max(settings_.idle_minutes * 60U, 1U) : kNever;
}

Turn Nat::TurnOf(const Frame& frame) const {
    const FrameInfo& info = frame.info;
    // Its first fragment has taken what the datagram needs, and may have been an answer: this one takes nothing.
    if (frame.IsLaterFragment()) return Turn::Answers;
    switch (info.protocol) {
        case kProtocolTcp:
            if ((info.tcp_flags & kTcpRst) != 0) return Turn::Answers;
            if ((info.tcp_flags & kTcpSyn) == 0) return Turn::Continues;
            if ((info.tcp_flags & kTcpAck) != 0) return Turn::Answers;
            // A server opens its data connection at its client's word, which may have come from the card.
            return info.source_port == kFtpDataPort ? Turn::Answers : Turn::Opens;
        case kProtocolIcmp: return icmp::IsRequest(Get(frame.Transport(), icmp::kType)) ? Turn::Opens : Turn::Answers;
        default: return card_openings_.Answers(Flow::Of(info)) ? Turn::Answers : Turn::Opens;
    }
}

// An ICMP error goes out as part of the conversation that it quotes, and starts none. What is made for a frame that
// opens nothing is made of the room that such frames share, and makes way only for the like.
Assignment Nat::SingleAddressFor(const FrameInfo& info, const std::optional<IcmpError>& error, Turn turn) {
    const Flow flow = error ? error->ReversedFlow() : Flow::Of(info);
    if (!SingleAddressOf(info.source)) return {};
    // A host behind the address must not leave under its own because the datagram that it quotes was another's.
    const std::optional<uint32_t> global = SingleAddressOf(flow.source);
    if (!global) return Assignment::Exhausted();

    const bool opens = turn == Turn::Opens;
    Slot pair = port_map_.FindPair(flow.source, *global, flow.destination, opens);
    if (pair == kNoSlot && !error) pair = port_map_.MakePair(flow.source, *global, flow.destination, opens);
    if (pair == kNoSlot) return Assignment::Exhausted();
    if (!(error ? error->QuotesPorts() : info.PortsValid())) {
        // An answer must not draw off what comes back to another host that talks to the same place.
        if (turn != Turn::Answers) port_map_.ClaimPortlessTraffic(pair, info.protocol);
        return {NatKind::SingleAddress, *global};
    }

    const Slot port = port_map_.FindOrMakePort(pair, flow.source_port, flow.destination_port, opens);
    if (port == kNoSlot) return Assignment::Exhausted();
    return {NatKind::SingleAddress, *global, port_map_.PortAt(port).mapped};
}

bool Nat::TranslateSource(Frame& frame, const Assignment& global, const std::optional<FtpAddress>& ftp) {
    FrameInfo& info = frame.info;
    const Endpoint local{info.source, info.source_port};
    const bool command = ftp && ftp->kind == FtpAddress::Kind::PortCommand;
    Endpoint announced;
    if (ftp) {
        announced = {global.address, command ? FtpDataPort(*ftp, global) : ftp->announced.port};
        if (!FitsTheCard(frame, FtpFixup::Growth(*ftp, announced), ftp->end)) return false;
    }

    Readdress(frame.Datagram(), End::Source, global);
    info.source = global.address;
    if (info.PortsValid()) info.source_port = global.port.value_or(local.port);

    if (ftp) {
        ftp_.ReplaceAddress(frame, *ftp, announced, IdleSeconds());
        log_.Report(command ? NatEventType::FtpPortRewritten : NatEventType::FtpPassiveRewritten, global.kind, info,
                    ftp->announced, announced);
    }
    if (frame.HasHeaderOf(kProtocolTcp)) ftp_.ShiftSequence(frame);
    log_.Report(NatEventType::SourceTranslated, global.kind, info, local, {info.source, info.source_port});
    return true;
}

// A segment that its rewrite would make too long for the card leaves as two, the text whole in the first. The card
// would refuse it, and its sender resend it as it was.
bool Nat::FitsTheCard(Frame& frame, int growth, size_t text_end) {
    const FrameInfo& info = frame.info;
    const int64_t mtu = state_.host.card_mtu;
    if (mtu == 0 || info.total_length + growth <= mtu) return true;
    const int64_t keep = mtu - info.payload_offset - growth;
    if (keep < static_cast<int64_t>(text_end) || (info.tcp_flags & kTcpSyn) != 0) return false;
    SplitSegment(frame, static_cast<size_t>(keep), backlog_, split_);
    return true;
}

// Behind a single address the server's data connection finds its way only by an entry that is made in advance.
uint16_t Nat::FtpDataPort(const FtpAddress& ftp, const Assignment& control) {
    const Slot data = control.port ? port_map_.FindOrMakeFtpDataPort(*control.port, ftp.announced.port) : kNoSlot;
    return data != kNoSlot ? port_map_.PortAt(data).mapped : ftp.announced.port;
}

}  // namespace quorvane::driver
