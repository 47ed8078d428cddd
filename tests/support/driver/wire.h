#pragma once

#include <string>
#include <vector>

#include "platform/address.h"
#include "platform/bytes.h"
#include "protocol/ip.h"
#include "tests/support/lab/host.h"

namespace quorvane::test {

MacAddress HardwareOf(const Host& host, const std::string& card);

// Puts a frame on a host's card as it stands, but addressed to `destination`: what a forger on that wire can do.
void PutOnWire(const Host& host, const std::string& card, MacAddress destination, const Bytes& frame, int times = 1);
void PutOnWire(const Host& host, const std::string& card, MacAddress destination, const std::vector<Bytes>& frames);

}  // namespace quorvane::test
