#include "platform/net/card_gate.h"

#include <memory>

#include <fmt/format.h>
#include <nftables/libnftables.h>

#include "platform/net/net_error.h"

namespace quorvane {
namespace {

// Adding the table first lets the deletion succeed when there is none.
constexpr std::string_view kRemoveTable = "add table netdev quorvane\ndelete table netdev quorvane\n";

// The commands are one transaction, so replacing the gate never opens it.
void RunNftables(const std::string& commands, std::string_view attempt) {
    const std::unique_ptr<nft_ctx, void (*)(nft_ctx*)> context(nft_ctx_new(NFT_CTX_DEFAULT), nft_ctx_free);
    Require(context && nft_ctx_buffer_error(context.get()) == 0, attempt);
    if (nft_run_cmd_from_buffer(context.get(), commands.c_str()) != 0) {
        throw NetError(attempt, Split(nft_ctx_get_error_buffer(context.get()), '\n').front());
    }
}

}  // namespace

void ShutCard(const std::string& card) {
    const std::string attempt = "shut the card " + card + " with nftables";
    if (card.find_first_of("\"\\*\n") != std::string::npos) throw NetError(attempt, "its name cannot be quoted");
    RunNftables(fmt::format("{}table netdev quorvane {{ chain gate {{ "
                            "type filter hook ingress device \"{}\" priority -500; policy drop; }}; }}\n",
                            kRemoveTable, card),
                attempt);
}

void ReopenCard() {
    RunNftables(std::string(kRemoveTable), "remove the nftables table");
}

}  // namespace quorvane
