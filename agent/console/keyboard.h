#pragma once

#include <functional>
#include <string_view>

#include "platform/wakeup.h"

namespace quorvane::agent {

// Hands on each line typed at `input`, until the input ends or `stop` is set. A terminal does not echo meanwhile,
// since the key is typed there.
void ConsoleInputThread(int input, const Wakeup& stop, const std::function<void(std::string_view)>& execute);

}  // namespace quorvane::agent
