#include <unistd.h>

#include <QApplication>
#include <fmt/format.h>

#include "auth/client/ui/client_dialog.h"
#include "common/pipes_and_files.h"
#include "platform/gui/application.h"
#include "platform/gui/single_instance.h"
#include "platform/installation.h"
#include "platform/keys.h"
#include "platform/messages/message_box.h"
#include "platform/program_names.h"

using namespace quorvane;

int main(int argc, char** argv) {
    const QApplication application(argc, argv);
    gui::SetUpApplication("Authentication client", "authenticate");

    gui::SingleInstance instance(DesktopFileDir() / fmt::format("PreventSecondInstance-{}", getuid()));
    if (!instance.Claim()) {
        ShowInformation(" One copy of the authentication client is already active.", auth::kClientCaption);
        return 0;
    }
    std::string problem;
    const std::optional<SharedKeys> keys = LoadSharedKeys(problem);
    if (!keys) {
        ShowError(problem, auth::kClientCaption);
        return 1;
    }

    auth::LoginSession session(keys->client_key_text);
    auth::ClientDialog dialog(session, G_GetCommonLine(ProgramFileName(Program::ClientPasswordLibrary)));
    dialog.Run();
    return 0;
}
