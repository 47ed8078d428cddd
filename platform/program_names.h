#pragma once

#include <string_view>

namespace quorvane {

enum class Program {
    Driver,
    Agent,
    Controller,
    ServiceManager,
    SetupWindows,
    Console,
    Browser,
    DatabaseSetup,
    AuthClient,
    Report,
    ArpEditor,
    Uninstaller,
    AuthPlugin,
    PasswordLibrary,
    ClientPasswordLibrary,
    SetupLibrary,
    AlertClient,
    TracePipe,
};

struct ProgramFile {
    Program program;
    std::string_view name;
    bool delivered = true;  // the others are started only where a site has put them
};

inline constexpr ProgramFile kProgramFiles[] = {
    {Program::Driver, "MORVI"},
    {Program::Agent, "Vek"},
    {Program::Controller, "QUORVANE"},
    {Program::ServiceManager, "quorvane-services"},
    {Program::SetupWindows, "quorvane-setup"},
    {Program::Console, "Zel32"},
    {Program::Browser, "ZelDb32"},
    {Program::DatabaseSetup, "Fenlodb"},
    {Program::AuthClient, "Nodrix32"},
    {Program::Report, "Telvar"},
    {Program::ArpEditor, "Tarvedit"},
    {Program::Uninstaller, "remove"},
    {Program::AuthPlugin, "Velkmd5.so"},
    {Program::PasswordLibrary, "QuorvLib.so"},
    {Program::ClientPasswordLibrary, "QuorvDll32.so"},
    {Program::SetupLibrary, "setup.so"},
    {Program::AlertClient, "Ventrok", false},
    {Program::TracePipe, "pipe", false},
};

constexpr std::string_view ProgramFileName(Program program) {
    for (const ProgramFile& file : kProgramFiles) {
        if (file.program == program) return file.name;
    }
    return {};
}

}  // namespace quorvane
