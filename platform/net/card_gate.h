#pragma once

#include <string>

// A card without an address still delivers frames to the kernel, which takes those for any address of the machine.
// The gate is an nftables chain that drops them all, and it stays shut whatever becomes of the driver.
// Both functions throw NetError.
namespace quorvane {

void ShutCard(const std::string& card);

// Also succeeds when no card is shut.
void ReopenCard();

}  // namespace quorvane
