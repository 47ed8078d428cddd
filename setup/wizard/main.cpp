// quorvane-setup asks the installer's questions in windows, and prints the name of the chosen card.

#include <cstdlib>

#include <QApplication>
#include <fmt/format.h>

#include "platform/gui/application.h"
#include "setup/wizard/setup_dialogs.h"

using namespace quorvane;

int main(int argc, char** argv) {
    if (!gui::HasDisplay()) return EXIT_FAILURE;
    const QApplication application(argc, argv);
    gui::SetUpApplication("Quorvane Setup", "install");

    const std::optional<std::string> card = setup::ChooseCard(setup::FilterableCards());
    if (!card || !setup::SettleDialUpAdapters()) return EXIT_FAILURE;
    fmt::print("{}\n", *card);
    return EXIT_SUCCESS;
}
