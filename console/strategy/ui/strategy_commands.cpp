#include "console/strategy/ui/strategy_commands.h"

#include "console/shell/ui/frame/main_frame.h"
#include "console/strategy/ui/filter_list_dialog.h"

namespace quorvane::console {

AgentAccess AgentsOfFrame(CCommunWnd& frame, GetAgentWindows windows) {
    return {.list = std::move(windows), .open = [&frame](ObjectId agent) { frame.OpenAgentWindow(agent); }};
}

void OfferStrategyLists(CCommunWnd& frame, const AgentAccess& agents) {
    frame.Offer(MenuCommand::FirewallStrategies,
                [&frame, agents] { CFilterListDlg(frame.Store(), agents, &frame).Run(); });
}

}  // namespace quorvane::console
