#pragma once

#include <optional>

#include "common/date_time.h"
#include "protocol/record_codec.h"

namespace quorvane {

inline void EncodeDateTime(ByteWriter& out, const DateTime& time) {
    out.U16(time.year).U16(time.month).U16(time.day).U16(time.hour).U16(time.minute).U16(time.second);
}

inline std::optional<DateTime> DecodeDateTime(ByteReader& in) {
    return IfWhole(in, DateTime{in.U16(), in.U16(), in.U16(), in.U16(), in.U16(), in.U16()});
}

}  // namespace quorvane
