#pragma once

#include <memory>
#include <string>

struct nft_ctx;

// A card without an address still delivers frames to the kernel, which takes those for any address of the machine.
// The gate is an nftables chain that drops them all, and it stays shut whatever becomes of the driver.
// Everything here throws NetError.
namespace quorvane {

void ShutCard(const std::string& card);

// Also succeeds when no card is shut.
void ReopenCard();

// A second gate for as long as this object lives, against two everyday commands. Reloading the machine's own rules
// flushes every table but one that a process owns; and switching IPv6 on for all interfaces includes the TAP, where
// nothing would filter it.
class GateGuard {
public:
    using Context = std::unique_ptr<nft_ctx, void (*)(nft_ctx*)>;

    GateGuard(const std::string& card, const std::string& tap);

private:
    Context owner_;
};

}  // namespace quorvane
