#include "console/shell/ui/object_commands.h"

#include "console/shell/ui/agents_list_dialog.h"
#include "console/shell/ui/frame/main_frame.h"
#include "console/shell/ui/net_objects_dialog.h"
#include "console/shell/ui/service_list_dialog.h"

namespace quorvane::console {

void OfferObjectLists(CCommunWnd& frame) {
    frame.Offer(MenuCommand::Agents, [&frame] {
        CAgentsListDlg list(frame.Store(), &frame);
        QObject::connect(&list, &CAgentsListDlg::AgentWindowWanted, &frame, &CCommunWnd::OpenAgentWindow);
        list.Run();
    });
    frame.Offer(MenuCommand::NetworkObjects, [&frame] { CNetObjectsDlg(frame.Store(), &frame).Run(); });
    frame.Offer(MenuCommand::Services, [&frame] { CServiceListDlg(frame.Store(), &frame).Run(); });
}

}  // namespace quorvane::console
