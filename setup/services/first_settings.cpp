#include "setup/services/first_settings.h"

#include <fmt/format.h>

#include "common/install_directory.h"
#include "platform/files.h"
#include "platform/installation.h"
#include "platform/program_names.h"

namespace quorvane::setup {
namespace {

bool NameAuthenticationPlugin() {
    const std::filesystem::path file = ProgramDir() / "AUTNTCTN.INI";
    const std::string text = fmt::format("[METHOD1]\nDLL_NAME={}\n", ProgramFileName(Program::AuthPlugin));
    return FileExists(file) || ReplaceFile(file, AsBytes(text));
}

}  // namespace

ServiceResult RegisterInstallation() {
    if (NameAuthenticationPlugin() && ProductKey().Set(kInstallPathValue, ProgramDir().string())) return {.ok = true};
    return {false, "The installation cannot be recorded - " + GetLastErrorText()};
}

}  // namespace quorvane::setup
