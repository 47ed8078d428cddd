#pragma once

#include <string>

#include "platform/bytes.h"

namespace quorvane {

// Two upper-case hexadecimal digits for each byte.
std::string HexText(ByteView bytes);

}  // namespace quorvane
