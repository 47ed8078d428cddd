#pragma once

#include <memory>
#include <string>

#include "platform/net/card_gate.h"
#include "platform/net/card_socket.h"
#include "platform/net/tap_device.h"

namespace quorvane {

constexpr char kTapName[] = "morvi0";

// The two ends of the driver.
struct TakenCard {
    int card_index;
    std::unique_ptr<CardSocket> card;
    std::unique_ptr<TapDevice> tap;
    GateGuard guard;
};

// Cuts the card off from TCP/IP and puts the TAP in its place, with the card's hardware address, IPv4 addresses and
// routes, and its MTU up to `max_mtu`. All that stays when the process ends, so a gateway without its driver is
// shut. It can be repeated, and also takes up a takeover that was cut short. Throws NetError.
TakenCard TakeOverCard(const std::string& card, unsigned max_mtu);

// Undoes it, once the driver has stopped. True also when no card is taken; otherwise `problem` is a sentence for the
// administrator, and the call can be repeated. A setting that the kernel refuses is reported once.
[[nodiscard]] bool GiveCardBack(std::string& problem);

}  // namespace quorvane
