#include "platform/net/card_gate.h"

#include <fmt/format.h>
#include <nftables/libnftables.h>

#include "platform/net/net_error.h"

namespace quorvane {
namespace {

// Adding the table first lets the deletion succeed when there is none.
constexpr std::string_view kRemoveTable = "add table netdev quorvane\ndelete table netdev quorvane\n";

// The commands are one transaction, so replacing the gate never opens it.
GateGuard::Context RunNftables(const std::string& commands, std::string_view attempt) {
    GateGuard::Context context(nft_ctx_new(NFT_CTX_DEFAULT), nft_ctx_free);
    Require(context && nft_ctx_buffer_error(context.get()) == 0, attempt);
    if (nft_run_cmd_from_buffer(context.get(), commands.c_str()) != 0) {
        throw NetError(attempt, Split(nft_ctx_get_error_buffer(context.get()), '\n').front());
    }
    return context;
}

std::string IngressChain(std::string_view name, const std::string& interface, std::string_view body) {
    if (interface.find_first_of("\"\\*\n") != std::string::npos) {
        throw NetError("shut the card " + interface, "its name cannot be quoted");
    }
    return fmt::format("chain {} {{ type filter hook ingress device \"{}\" priority -500; {}; }};", name, interface,
                       body);
}

std::string GateChain(const std::string& card) {
    return IngressChain("gate", card, "policy drop");
}

}  // namespace

void ShutCard(const std::string& card) {
    RunNftables(fmt::format("{}table netdev quorvane {{ {} }}\n", kRemoveTable, GateChain(card)),
                "shut the card " + card + " with nftables");
}

GateGuard::GateGuard(const std::string& card, const std::string& tap)
    : owner_(RunNftables(fmt::format("table netdev quorvane_guard {{ flags owner; {} {} }}\n", GateChain(card),
                                     IngressChain("no_ipv6", tap, "meta protocol ip6 drop")),
                         "guard the card " + card + " with nftables")) {}

void ReopenCard() {
    RunNftables(std::string(kRemoveTable), "remove the nftables table");
}

}  // namespace quorvane
