#include "protocol/alert_receiver.h"

namespace quorvane {

void EncodeAlertReceiver(ByteWriter& out, const AlertReceiver& receiver) {
    out.U16(receiver.kind).Append(receiver.remark).U32(receiver.address).U16(receiver.spare);
}

std::optional<AlertReceiver> DecodeAlertReceiver(ByteReader& in) {
    const AlertReceiver receiver{
        .kind = in.U16(), .remark = in.Array<sizeof(AlertReceiver::remark)>(), .address = in.U32(), .spare = in.U16()};
    return in.Ok() ? std::optional(receiver) : std::nullopt;
}

}  // namespace quorvane
