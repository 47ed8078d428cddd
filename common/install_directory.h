#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/facility.h"
#include "platform/registry.h"

// What an installation says of itself in the registry.
namespace quorvane {

constexpr uint16_t kProductVersion = 0x0220;

// "2.20"
std::string VersionText(uint16_t version = kProductVersion);

constexpr std::string_view kInstallPathValue = "InstallPath";  // of ProductKey
constexpr std::string_view kInstallSetValue = "InstallSet";    // of DriverParametersKey

RegistryKey ProductKey();
RegistryKey DriverParametersKey();

// Looked up once for each installation root and then remembered, a failure too.
std::optional<std::filesystem::path> GetQuorvCfgDirectory();

// The file of that name in the install directory. None when the directory is unknown or the path would have 512
// characters or more.
std::optional<std::filesystem::path> MakeFullFileName(std::string_view name);

// The installed facilities.
std::optional<FacilityMask> GetRegisteredDriverConfig();

}  // namespace quorvane
