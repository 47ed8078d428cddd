#include "protocol/alert_record.h"

namespace quorvane {
namespace {

constexpr size_t kFacilityDataSize = 35;
constexpr size_t kNameSize = 9;

}  // namespace

void EncodeAlertRecord(ByteWriter& out, const AlertRecord& alert) {
    out.U32(alert.source).U32(alert.destination).U16(alert.protocol).U16(alert.action);
    out.U16(static_cast<uint16_t>(alert.id)).U16(alert.source_port).U16(alert.destination_port);
    out.Zeros(kFacilityDataSize).FullText(alert.filter_name, kNameSize).FullText(alert.property_name, kNameSize);
    out.Zeros(1).U32(alert.filter_address).U32(alert.time);
}

std::optional<AlertRecord> DecodeAlertRecord(ByteReader& in) {
    AlertRecord alert{.source = in.U32(),
                      .destination = in.U32(),
                      .protocol = in.U16(),
                      .action = in.U16(),
                      .id = AlertId{in.U16()},
                      .source_port = in.U16(),
                      .destination_port = in.U16()};
    in.Skip(kFacilityDataSize);
    alert.filter_name = in.Text(kNameSize);
    alert.property_name = in.Text(kNameSize);
    in.Skip(1);
    alert.filter_address = in.U32();
    alert.time = in.U32();
    return in.Ok() ? std::optional(alert) : std::nullopt;
}

}  // namespace quorvane
