#pragma once

#include "driver/core/flow.h"
#include "driver/core/slot_table.h"

namespace quorvane::driver {

// The datagrams without a conversation of their own that came in from the card untranslated, so that an inside
// host's answer to one is known for an answer: a datagram, unlike a SYN or an echo request, does not say that it
// opens. Only the latest are kept; a flood must outrun an inside host's answer to push its datagram out.
class CardOpenings {
public:
    void Note(const Flow& received);
    bool Answers(const Flow& sent) const;

private:
    static constexpr size_t kFlows = 16384;

    SlotTable<Flow, kFlows> flows_;  // newest first
    SlotLists<kFlows> index_;
};

}  // namespace quorvane::driver
