#include "setup/services/install_service.h"

#include "platform/installation.h"
#include "platform/program_names.h"
#include "platform/services/service_entry.h"
#include "setup/setupdll/setup_exports.h"

namespace quorvane::setup {

ServiceResult InstallServiceThroughLibrary() {
    if (InstalledServiceProgram()) return {.ok = true};
    const std::filesystem::path path = ProgramDir() / ProgramFileName(Program::SetupLibrary);
    const std::optional<SharedLibrary> library = SharedLibrary::Load(path);
    auto* const install = library ? library->Find<decltype(::CmdInstallService)>("CmdInstallService") : nullptr;
    if (install == nullptr) return {false, "Cannot load " + path.string()};

    char message[kSetupMessageSize] = {};
    const bool installed = install((ProgramDir() / ProgramFileName(Program::Controller)).c_str(), message) != 0;
    return {installed, message};
}

}  // namespace quorvane::setup
