#include <cerrno>

#include <QApplication>
#include <fmt/format.h>

#include "common/install_directory.h"
#include "platform/gui/application.h"
#include "platform/installation.h"
#include "platform/messages/message_box.h"
#include "platform/text.h"
#include "protocol/arp_file.h"
#include "utils/arpedit/ui/tarvedit_dialog.h"

using namespace quorvane;

namespace {

std::optional<std::filesystem::path> FindSettingsFile() {
    if (auto installed = MakeFullFileName(arp_file::kName)) return installed;
    const std::filesystem::path folder = DesktopFileDir();
    if (folder.empty()) {
        ShowError("Error finding the target directory.");
        return std::nullopt;
    }
    ShowInformation(
        "The Quorvane Agent has not yet been installed on this computer.\n"
        "The configuration file will be written in the following directory:\n" +
        folder.string());
    return folder / arp_file::kName;
}

}  // namespace

int main(int argc, char** argv) {
    const QApplication application(argc, argv);
    gui::SetUpApplication("tarvedit", "settings");

    const std::optional<std::filesystem::path> file = FindSettingsFile();
    if (!file) return -1;
    const std::optional<arpedit::ArpSettings> settings = arpedit::ReadARPProcessorINIFile(*file);
    if (!settings) {
        ShowError(fmt::format("Cannot read {}: {}.", file->string(), ErrorText(errno)));
        return 1;
    }
    arpedit::CTarveditDlg(*file, *settings).Run();
    return 0;
}
