#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/address.h"
#include "protocol/byte_reader.h"

namespace quorvane::agent {

// The largest datagram that the agent takes from a partner or sends to one.
constexpr size_t kLongestDatagram = 6999;

// Who gets the datagrams of a link, by the code in their control-message header.
class ReceiverTable {
public:
    static constexpr size_t kShortestMessage = 9;

    // Runs on the link's thread, and gets the whole message.
    using Receiver = std::function<void(ByteView message, Endpoint sender)>;

    // False when sixteen are registered.
    bool Register(uint32_t code, Receiver receiver) {
        const std::lock_guard lock(mutex_);
        if (slots_.size() == kSlots) return false;
        slots_.push_back({code, std::move(receiver)});
        return true;
    }

    // Both wait for a receiver that is being called.
    void Unregister(uint32_t code) {
        const std::lock_guard lock(mutex_);
        std::erase_if(slots_, [code](const Slot& slot) { return slot.code == code; });
    }
    void Clear() {
        const std::lock_guard lock(mutex_);
        slots_.clear();
    }

    void Dispatch(ByteView message, Endpoint sender) const {
        ByteReader header(message);
        header.Skip(kSyncCodeSize);
        const uint32_t code = header.BigU32();
        const std::lock_guard lock(mutex_);
        for (const Slot& slot : slots_) {
            if (slot.code == code) slot.receiver(message, sender);
        }
    }

private:
    static constexpr size_t kSlots = 16;
    static constexpr size_t kSyncCodeSize = 4;

    struct Slot {
        uint32_t code;
        Receiver receiver;
    };

    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
};

}  // namespace quorvane::agent
