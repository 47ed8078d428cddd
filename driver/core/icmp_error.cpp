#include "driver/core/icmp_error.h"

#include "driver/core/checksum.h"

namespace quorvane::driver {
namespace {

constexpr uint8_t kErrorTypes[] = {icmp::kUnreachable, icmp::kSourceQuench, icmp::kRedirect, icmp::kTimeExceeded,
                                   icmp::kParameterProblem};
constexpr size_t kQuotedTransportBytes = 8;

}  // namespace

std::optional<IcmpError> IcmpError::In(const Frame& frame) {
    // Only the first fragment shows the type.
    const bool is_error = frame.info.protocol == kProtocolIcmp && !frame.IsLaterFragment() &&
                          std::ranges::count(kErrorTypes, Get(frame.Transport(), icmp::kType)) != 0;
    return is_error ? std::optional(IcmpError(frame.Transport(), frame.IsFragment())) : std::nullopt;
}

bool IcmpError::IsWhole() const {
    const ByteView quote = Quote();
    return !fragment_ && ipv4::HasHeader(quote) &&
           (!HasPorts(Get(quote, ipv4::kProtocol)) ||
            quote.size() >= ipv4::HeaderLength(quote) + kQuotedTransportBytes);
}

bool IcmpError::QuotesPorts() const {
    return HasPorts(Get(Quote(), ipv4::kProtocol)) && !ipv4::IsLaterFragment(Quote());
}

Flow IcmpError::ReversedFlow() const {
    const ByteView quote = Quote();
    Flow flow{Get(quote, ipv4::kSource), Get(quote, ipv4::kDestination)};
    if (QuotesPorts()) {
        const ByteView transport = quote.subspan(ipv4::HeaderLength(quote));
        flow.source_port = Get(transport, kSourcePort);
        flow.destination_port = Get(transport, kDestinationPort);
    }
    return flow.Reversed();
}

void IcmpError::RenewChecksum() const {
    SetChecksum(message_, icmp::kChecksum);
}

std::optional<uint32_t> IcmpError::Gateway() const {
    return Get(message_, icmp::kType) == icmp::kRedirect ? std::optional(Get(message_, icmp::kGateway)) : std::nullopt;
}

void IcmpError::SetGateway(uint32_t address) const {
    Set(message_, icmp::kGateway, address);
    RenewChecksum();
}

}  // namespace quorvane::driver
