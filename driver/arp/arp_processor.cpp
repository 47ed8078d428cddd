#include "driver/arp/arp_processor.h"

#include "platform/address.h"

namespace quorvane::driver {
namespace {

constexpr size_t kMaxPending = 1024;
constexpr uint32_t kPendingSeconds = 5;
constexpr uint32_t kOvertakenSeconds = 2;  // for a request that a later one's reply has overtaken
constexpr uint32_t kLoopbackNetwork = 127, kMulticastPrefix = 0xE;
constexpr uint32_t kBroadcastAddress = 0xFFFFFFFF;
constexpr uint16_t kEthernetHardware = 1, kIeee802Hardware = 6;
constexpr uint8_t kHardwareLength = 6, kProtocolLength = 4;
constexpr uint8_t kGroupBit = 0x01;  // of the first byte of an Ethernet address

}  // namespace

ArpProcessor::ArpProcessor(DriverState& state) : state_(state) {
    pending_.reserve(kMaxPending);
    log_.entries.reserve(ArpFrameLog::kMaxEntries);
}

bool ArpProcessor::ArpInbound(Frame& frame) {
    if (!config_.configured) return false;
    const MutableByteView packet = frame.Datagram();
    if (Get(packet, arp::kOperation) == arp::kRequest) {
        // TCP/IP would ignore it, so it must hold no record that only an answer removes early.
        if (!TcpIpTakes(frame) || !MaySend(frame.info.source)) return false;
        if (ArpLookupRange(frame.info.destination)) {
            Remember({.asked = frame.info.destination,
                      .requester = Get(packet, arp::kSenderHardware),
                      .requester_address = frame.info.source,
                      .rewritten = state_.local_address,
                      .time = state_.seconds});
            Rewrite(packet, ArpRewrite::RequestAsksForThisMachine, arp::kTarget, state_.local_address);
        }
    } else if (frame.info.source == config_.real_router) {
        Rewrite(packet, ArpRewrite::SenderBecameVirtualRouter, arp::kSender, config_.virtual_router);
        Rewrite(packet, ArpRewrite::TargetBecameLocalAddress, arp::kTarget, state_.local_address);
    }
    return true;
}

bool ArpProcessor::ArpOutbound(Frame& frame) {
    if (!config_.configured) return false;
    // A probe for a duplicate address has no sender.
    if (frame.info.source != kAnyAddress) state_.local_address = frame.info.source;
    const bool gratuitous = frame.info.source == frame.info.destination;
    if (gratuitous) return false;

    const MutableByteView packet = frame.Datagram();
    if (Get(packet, arp::kOperation) == arp::kReply) {
        ClaimAskedAddress(packet);
    } else if (frame.info.destination == config_.virtual_router) {
        Rewrite(packet, ArpRewrite::RequestAsksForRealRouter, arp::kTarget, config_.real_router);
        Rewrite(packet, ArpRewrite::SenderBecameOwnAddress, arp::kSender, config_.own_address);
    }
    return true;
}

void ArpProcessor::ArpAgeing() {
    std::erase_if(pending_,
                  [&](const PendingRequest& request) { return state_.SecondsSince(request.time) > kPendingSeconds; });
}

bool ArpProcessor::ArpLookupRange(uint32_t address) const {
    for (const ArpRange& range : config_.ranges) {
        if (range.first <= address && address <= range.last) return range.answer;
    }
    return config_.default_answer;
}

// TCP/IP takes a request only in a form that it knows, sent to this machine or to a group; another one it
// neither answers nor passes on, so it could leave a record in the name of a station that never asked.
bool ArpProcessor::TcpIpTakes(const Frame& frame) const {
    const ByteView packet = frame.Datagram();
    const uint16_t hardware = Get(packet, arp::kHardwareType);
    if ((hardware != kEthernetHardware && hardware != kIeee802Hardware) ||
        Get(packet, arp::kHardwareLength) != kHardwareLength || Get(packet, arp::kProtocolLength) != kProtocolLength) {
        return false;
    }
    if (state_.medium == Medium::TokenRing) return true;
    const MacAddress to = Get(frame.Whole(), LinkDestination(state_.medium));
    return to == state_.host.hardware || (to[0] & kGroupBit) != 0;
}

// No station has a loopback, multicast or broadcast address, and this machine's own is taken.
bool ArpProcessor::MaySend(uint32_t sender) const {
    const bool loopback = sender >> 24 == kLoopbackNetwork, multicast = sender >> 28 == kMulticastPrefix;
    const bool own = state_.local_address != kAnyAddress && sender == state_.local_address;
    return !loopback && !multicast && sender != kBroadcastAddress && !own;
}

// A requester that asks again replaces its record, and a full table gives up its oldest: a flood of requests
// then delays nobody's answer.
void ArpProcessor::Remember(const PendingRequest& request) {
    const auto same = std::ranges::find_if(pending_, [&](const PendingRequest& pending) {
        return pending.asked == request.asked && pending.requester == request.requester &&
               pending.requester_address == request.requester_address;
    });
    if (same != pending_.end()) {
        pending_.erase(same);
    } else if (pending_.size() == kMaxPending) {
        pending_.erase(pending_.begin());
    }
    pending_.push_back(request);
}

void ArpProcessor::ClaimAskedAddress(MutableByteView reply) {
    const MacAddress requester = Get(reply, arp::kTargetHardware);
    const uint32_t requester_address = Get(reply, arp::kTarget), rewritten = Get(reply, arp::kSender);
    const auto answered = std::ranges::find_if(pending_, [&](const PendingRequest& pending) {
        return pending.requester == requester && pending.requester_address == requester_address &&
               pending.rewritten == rewritten;
    });
    const bool found = answered != pending_.end();
    if (found) Rewrite(reply, ArpRewrite::ReplyClaimsAskedAddress, arp::kSender, answered->asked);
    const auto kept_end = std::remove_if(pending_.begin(), answered, [&](const PendingRequest& request) {
        return state_.SecondsSince(request.time) > kOvertakenSeconds;
    });
    pending_.erase(kept_end, found ? answered + 1 : answered);
}

void ArpProcessor::Rewrite(MutableByteView packet, ArpRewrite kind, Field<uint32_t> field, uint32_t address) {
    ArpLog(packet, kind, address);
    Set(packet, field, address);
}

void ArpProcessor::ArpLog(ByteView packet, ArpRewrite kind, uint32_t address) {
    ++log_.rewrites;
    if (log_.entries.size() == ArpFrameLog::kMaxEntries) return;
    log_.entries.push_back({.kind = kind,
                            .sender = Get(packet, arp::kSender),
                            .target = Get(packet, arp::kTarget),
                            .written = address,
                            .sender_hardware = Get(packet, arp::kSenderHardware),
                            .target_hardware = Get(packet, arp::kTargetHardware)});
}

IoctlResult ArpProcessor::ArpIoctl(IoctlRequest& request) {
    // A short buffer is no error to either function; it just does nothing.
    static constexpr IoctlRoute<ArpProcessor> kRoutes[] = {
        {kIoctlArpSetConfig, 0, 0, &ArpProcessor::SetConfig},
        {kIoctlArpReadFrames, 0, 0, &ArpProcessor::ReadFrames},
    };
    return RouteIoctl(*this, kRoutes, request);
}

bool ArpProcessor::SetConfig(IoctlRequest& request) {
    return request.input.Remaining() < ArpDriverConfig::kSize || Store(DecodeArpDriverConfig(request.input), config_);
}

bool ArpProcessor::ReadFrames(IoctlRequest& request) {
    if (request.output_length < ArpFrameLog::kSize) return true;
    EncodeArpFrameLog(request.output, log_);
    log_.rewrites = 0;
    log_.entries.clear();
    return true;
}

}  // namespace quorvane::driver
