#pragma once

#include <filesystem>

namespace quorvane {

// One gateway installation lies under QUORVANE_ROOT. Without it, a program in an installation's program folder
// belongs to that installation, and any other to the default one, /opt/quorvane.
std::filesystem::path InstallRoot();
bool IsDefaultInstallRoot();
std::filesystem::path ProgramDir();   // where an installation puts its programs
std::filesystem::path RegistryDir();  // the registry's files
std::filesystem::path RegistryFile();
std::filesystem::path RunDir();  // locks and sockets; made on first use

// The running program's file and its folder.
std::filesystem::path ExecutablePath();
std::filesystem::path ExecutableDir();

// Where a desktop program keeps its own files: QUORVANE_HOME if set, else beside the program if that is writable,
// else the user's data folder. Made on first use.
std::filesystem::path DesktopFileDir();

}  // namespace quorvane
