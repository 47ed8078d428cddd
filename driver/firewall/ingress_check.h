#pragma once

#include <array>

#include "driver/core/driver_state.h"

namespace quorvane::driver {

// A frame from the card may carry only a source that this machine would route back out of the card. Any other,
// one of its own or one of a network behind another interface, is forged: passed, it could make a rule for the way
// back that leads in.
class IngressCheck {
public:
    bool MayComeFromCard(const HostAddresses& host, uint32_t source, uint32_t destination);

    // Where the first route that contains the address leads; nowhere without one.
    static bool RoutedOutOfCard(const std::vector<HostRoute>& routes, uint32_t address);

private:
    struct Memo {
        uint32_t source = 0;
        uint32_t edition = 0;  // of the host's routes; 0 for none
        bool routed_out_of_card = false;
    };

    static constexpr size_t kMemos = 1024;  // sources remembered, by a hash of the address
    std::array<Memo, kMemos> memos_{};
};

}  // namespace quorvane::driver
