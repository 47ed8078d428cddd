#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

#include "driver/core/slot_table.h"

namespace quorvane::driver {

// Which port entry holds each port of the single addresses. A port has one holder, whatever the address.
class MappedPorts {
public:
    // Stand-ins for ports that are taken come from here, clear of the ports that Linux picks for itself.
    static constexpr uint16_t kFirstSubstitute = 0xEF00;
    static constexpr size_t kSubstitutes = 4096;

    static bool IsSubstitute(uint16_t port) {
        return port >= kFirstSubstitute && port < kFirstSubstitute + kSubstitutes;
    }

    MappedPorts() { holders_.fill(kNoSlot); }

    Slot Holder(uint16_t port) const { return holders_[port]; }

    // kNoSlot frees the port.
    void SetHolder(uint16_t port, Slot slot) {
        holders_[port] = slot;
        if (!IsSubstitute(port)) return;
        const size_t number = port - kFirstSubstitute;
        const uint64_t bit = uint64_t{1} << number % kWordBits;
        uint64_t& word = taken_[number / kWordBits];
        word = slot != kNoSlot ? word | bit : word & ~bit;
    }

    std::optional<uint16_t> LowestFreeSubstitute() const {
        const auto word = std::ranges::find_if(taken_, [](uint64_t bits) { return ~bits != 0; });
        if (word == taken_.end()) return std::nullopt;
        return static_cast<uint16_t>(kFirstSubstitute + (word - taken_.begin()) * kWordBits + std::countr_one(*word));
    }

private:
    static constexpr size_t kWordBits = 64;

    std::array<Slot, 0x10000> holders_;
    std::array<uint64_t, kSubstitutes / kWordBits> taken_{};
};

}  // namespace quorvane::driver
