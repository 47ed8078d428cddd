#include "protocol/hex_text.h"

#include <fmt/format.h>

namespace quorvane {

std::string HexText(ByteView bytes) {
    return fmt::format("{:02X}", fmt::join(bytes, ""));
}

}  // namespace quorvane
