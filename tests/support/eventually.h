#pragma once

#include <chrono>
#include <thread>

namespace quorvane::test {

// Waits for a condition. The limit only ends a failing test, so it is generous.
template <typename Condition>
[[nodiscard]] bool Eventually(Condition&& holds, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace quorvane::test
