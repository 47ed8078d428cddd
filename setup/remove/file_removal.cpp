#include "setup/remove/file_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/files.h"
#include "platform/installation.h"
#include "platform/program_names.h"
#include "platform/services/service_control.h"
#include "platform/services/service_entry.h"
#include "platform/unique_fd.h"
#include "setup/remove/installation_files.h"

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

// The resolved folder, when it may be an install directory at all.
std::optional<fs::path> ResolvedFolder(const fs::path& directory) {
    if (!directory.is_absolute()) return std::nullopt;
    std::error_code error;
    const fs::path as_written = (directory / "").lexically_normal().parent_path();
    if (fs::is_symlink(fs::symlink_status(as_written, error))) return std::nullopt;
    const fs::path real = fs::weakly_canonical(directory, error);
    if (error) return std::nullopt;

    std::vector<std::string> names;
    for (const fs::path& name : real.relative_path()) {
        if (!name.empty()) names.push_back(name);
    }
    if (names.size() < 2) return std::nullopt;
    const bool is_home = names.size() == 2 && names.front() == "home";
    const bool is_system = names.size() == 2 && std::ranges::count(kSystemTrees, names.front()) != 0;
    if (is_home || is_system) return std::nullopt;
    return real;
}

bool HoldsInstallation(const fs::path& real) {
    std::error_code error;
    return std::ranges::all_of(kInstalledPrograms, [&](Program program) {
        return fs::is_regular_file(fs::symlink_status(real / ProgramFileName(program), error));
    });
}

// A removal that failed at a later step has taken the programs from this installation's own program folder, and
// the folder too when nothing else was left in it: a second removal must be able to finish the first.
bool IsEmptiedProgramFolder(const fs::path& real) {
    const fs::path own = ProgramDir();
    std::error_code error;
    const bool present = fs::exists(fs::symlink_status(real, error));
    const bool is_own =
        present ? fs::equivalent(real, own, error)
                : real.filename() == own.filename() && fs::equivalent(real.parent_path(), own.parent_path(), error);
    return is_own && std::ranges::none_of(kInstalledPrograms, [&](Program program) {
               return fs::exists(fs::symlink_status(real / ProgramFileName(program), error));
           });
}

// Opened one folder at a time from the root, so that no link on the way is followed, even one put there since the
// path was resolved.
UniqueFd OpenFolderWithoutLinks(const fs::path& folder) {
    UniqueFd open_folder(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (const fs::path& name : folder.relative_path()) {
        if (!open_folder || name.empty()) continue;
        open_folder = UniqueFd(openat(open_folder.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return open_folder;
}

// Each of the installation's files by its name in the open folder: a link is deleted, never what it names.
bool DeleteInstallationFiles(int folder) {
    const UniqueFd listed(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(listed ? fdopendir(dup(listed.Get())) : nullptr, closedir);
    if (!entries) return false;
    std::vector<std::string> ours;
    while (const dirent* entry = readdir(entries.get())) {
        if (IsInstallationFile(entry->d_name)) ours.emplace_back(entry->d_name);
    }
    bool all = true;
    for (const std::string& name : ours) {
        struct stat found {};
        if (fstatat(folder, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(found.st_mode)) continue;
        all = (unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) && all;
    }
    return all;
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

std::optional<fs::path> InstallDirectoryToRemove(const fs::path& install_directory) {
    const std::optional<fs::path> real = ResolvedFolder(install_directory);
    std::error_code error;
    if (!real) return std::nullopt;
    if (HoldsInstallation(*real) && fs::equivalent(*real, ProgramDir(), error)) return real;
    return IsEmptiedProgramFolder(*real) ? real : std::nullopt;
}

bool DeleteQuorvaneNonSystemFiles(const fs::path& install_directory) {
    const std::optional<fs::path> real = ResolvedFolder(install_directory);
    if (!real || !(HoldsInstallation(*real) || IsEmptiedProgramFolder(*real))) return false;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(*real, error))) return true;  // an earlier removal took it
    const UniqueFd folder = OpenFolderWithoutLinks(*real);
    if (!folder || !DeleteInstallationFiles(folder.Get())) return false;
    // Only an empty folder goes: rmdir leaves one that holds anything else.
    const UniqueFd parent = OpenFolderWithoutLinks(real->parent_path());
    return (parent && unlinkat(parent.Get(), real->filename().c_str(), AT_REMOVEDIR) == 0) || errno == ENOTEMPTY ||
           errno == EEXIST;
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
