#include "platform/installation.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace quorvane {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> PathSetting(const char* variable) {
    const char* value = getenv(variable);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::error_code error;
    const fs::path path = fs::absolute(value, error);
    return error ? fs::path(value) : path;
}

// A folder that cannot be made shows up as the error of the first file opened in it.
fs::path Made(fs::path folder) {
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder;
}

constexpr const char* kDefaultInstallRoot = "/opt/quorvane";

// A program that lies in an installation's program folder belongs to that installation, wherever it is.
std::optional<fs::path> OwnInstallRoot() {
    static const std::optional<fs::path> own = []() -> std::optional<fs::path> {
        const fs::path folder = ExecutableDir();
        std::error_code error;
        if (folder.filename() != "program" || !fs::is_directory(folder.parent_path() / "registry", error)) return {};
        return folder.parent_path();
    }();
    return own;
}

}  // namespace

fs::path InstallRoot() {
    if (std::optional<fs::path> asked = PathSetting("QUORVANE_ROOT")) return *asked;
    return OwnInstallRoot().value_or(kDefaultInstallRoot);
}

// Also when the default place is a link to another disk, and a program found its root by the real path.
bool IsDefaultInstallRoot() {
    const fs::path root = InstallRoot();
    std::error_code absent;
    return root == kDefaultInstallRoot || fs::equivalent(root, kDefaultInstallRoot, absent);
}

fs::path ProgramDir() {
    return InstallRoot() / "program";
}

fs::path RegistryDir() {
    return InstallRoot() / "registry";
}

fs::path RunDir() {
    return Made(InstallRoot() / "run");
}

fs::path ExecutablePath() {
    std::error_code ignored;
    return fs::read_symlink("/proc/self/exe", ignored);
}

fs::path ExecutableDir() {
    return ExecutablePath().parent_path();
}

fs::path DesktopFileDir() {
    if (const auto home = PathSetting("QUORVANE_HOME")) return Made(*home);
    if (access(ExecutableDir().c_str(), W_OK) == 0) return ExecutableDir();
    const fs::path user_data = PathSetting("HOME").value_or("/") / ".local/share";
    return Made(PathSetting("XDG_DATA_HOME").value_or(user_data) / "quorvane");
}

}  // namespace quorvane
