#include "protocol/ip.h"

#include "protocol/record_codec.h"

namespace quorvane {

void EncodeIpNetwork(ByteWriter& out, const IpNetwork& network) {
    out.U32(network.address).U32(network.mask);
}

std::optional<IpNetwork> DecodeIpNetwork(ByteReader& in) {
    return IfWhole(in, IpNetwork{.address = in.U32(), .mask = in.U32()});
}

}  // namespace quorvane
