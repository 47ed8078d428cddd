#include "setup/remove/file_removal.h"

#include <algorithm>
#include <functional>

#include "platform/files.h"
#include "platform/installation.h"
#include "platform/program_names.h"
#include "platform/services/service_control.h"
#include "platform/services/service_entry.h"

namespace quorvane::setup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAgentFiles[] = {"QuorSyst.ini", "QuorSyst.s$i", "IN_QUORV.log", "Filter.ini",
                                            "Filter.f$i",   ".flt",         ".f$s",         "NAT.ini",
                                            "NAT.n$i",      ".nat",         ".n$s",         "STATSTCS.TXT"};

// These and the folders directly below them belong to the system, whatever they hold.
constexpr std::string_view kSystemTrees[] = {"bin",  "boot", "dev",  "etc", "lib", "lib32", "lib64",
                                             "proc", "run",  "sbin", "sys", "usr", "var"};

// Files that scripts/install puts into every installation and that the first two steps leave in place: a folder
// without all of them holds no installation, whatever it is called.
constexpr Program kInstalledPrograms[] = {Program::Agent, Program::ServiceManager, Program::SetupLibrary};

// What scripts/install adds to the machine for the default installation.
constexpr const char* kDesktopEntryFolder = "/usr/local/share/applications";
constexpr std::string_view kDesktopEntryPrefix = "quorvane-";
constexpr const char* kBootFiles[] = {"/etc/systemd/system/multi-user.target.wants/quorvane.service",
                                      "/etc/systemd/system/quorvane.service"};

bool UnInstDeleteFile(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(fs::symlink_status(path, ignored)) || RemoveFile(path);
}

bool DeleteFilesIn(const fs::path& folder, const std::function<bool(const std::string& name)>& is_ours) {
    std::error_code error;
    bool all = true;
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        if (is_ours(entry->path().filename())) all = UnInstDeleteFile(entry->path()) && all;
    }
    return all && (!error || error == std::errc::no_such_file_or_directory);
}

bool CanBeInstallDirectory(const fs::path& directory) {
    if (!directory.is_absolute()) return false;
    std::error_code error;
    const fs::path as_written = (directory / "").lexically_normal().parent_path();
    if (fs::is_symlink(fs::symlink_status(as_written, error))) return false;
    const fs::path real = fs::weakly_canonical(directory, error);
    if (error) return false;

    std::vector<std::string> names;
    for (const fs::path& name : real.relative_path()) {
        if (!name.empty()) names.push_back(name);
    }
    if (names.size() < 2) return false;
    const bool is_home = names.size() == 2 && names.front() == "home";
    const bool is_system = names.size() == 2 && std::ranges::count(kSystemTrees, names.front()) != 0;
    if (is_home || is_system) return false;
    return std::ranges::all_of(kInstalledPrograms, [&](Program program) {
        return fs::is_regular_file(fs::symlink_status(real / ProgramFileName(program), error));
    });
}

}  // namespace

bool DeleteQuorvaneEXE(const fs::path& system_directory) {
    bool all = !InstalledServiceProgram() || CmdRemoveService().ok;
    all = UnInstDeleteFile(system_directory / ProgramFileName(Program::Controller)) && all;
    for (const std::string_view name : kAgentFiles) all = UnInstDeleteFile(system_directory / name) && all;
    return all;
}

bool DeleteQuorvaneDriver(const fs::path& drivers_directory) {
    const bool stopped = ShutDownServices().ok;
    return UnInstDeleteFile(drivers_directory / ProgramFileName(Program::Driver)) && stopped;
}

bool DeleteQuorvaneNonSystemFiles(const fs::path& install_directory) {
    return CanBeInstallDirectory(install_directory) &&
           DeleteFilesIn(install_directory, [](const std::string& name) { return !name.starts_with('.'); });
}

bool DeleteProgManGroup() {
    if (!IsDefaultInstallRoot()) return true;  // any other installation has written nothing outside its root
    bool all = DeleteFilesIn(kDesktopEntryFolder, [](const std::string& name) {
        return name.starts_with(kDesktopEntryPrefix) && name.ends_with(".desktop");
    });
    for (const char* file : kBootFiles) all = UnInstDeleteFile(file) && all;
    return all;
}

}  // namespace quorvane::setup
