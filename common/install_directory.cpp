#include "common/install_directory.h"

#include <map>
#include <mutex>

#include <fmt/format.h>

#include "common/system_keys.h"
#include "common/trace.h"
#include "platform/installation.h"

namespace quorvane {
namespace {

constexpr int kRegistryAttempts = 5;
constexpr size_t kLongestPath = 511;

template <typename Read>
auto ReadInsistently(std::string_view what, Read read) -> decltype(read()) {
    for (int attempt = 0; attempt < kRegistryAttempts; ++attempt) {
        if (auto value = read()) return value;
    }
    PrintInfo(fmt::format("REGISTRY access failed - {} is unknown", what));
    return std::nullopt;
}

}  // namespace

std::string VersionText(uint16_t version) {
    return fmt::format("{:x}.{:02x}", version >> 8, version & 0xFF);
}

RegistryKey ProductKey() {
    return VendorKey().Child(kProductWord).Child(VersionText());
}

RegistryKey DriverParametersKey() {
    return ServicesKey().Child(kProductWord).Child("Parameters");
}

std::optional<std::filesystem::path> GetQuorvCfgDirectory() {
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::optional<std::string>> by_root;

    const std::lock_guard lock(mutex);
    auto [place, first_time] = by_root.try_emplace(InstallRoot());
    std::optional<std::string>& directory = place->second;
    if (first_time) {
        directory = ReadInsistently("DefaultQuorvaneWorkDir", [] { return ProductKey().GetString(kInstallPathValue); });
    }
    if (!directory || directory->empty()) return std::nullopt;
    return *directory;
}

std::optional<std::filesystem::path> MakeFullFileName(std::string_view name) {
    std::optional<std::filesystem::path> path = GetQuorvCfgDirectory();
    if (!path) return std::nullopt;
    *path /= std::filesystem::path(name).relative_path();
    return path->native().size() <= kLongestPath ? path : std::nullopt;
}

std::optional<FacilityMask> GetRegisteredDriverConfig() {
    return ReadInsistently("Quorvane Drivers set", [] { return DriverParametersKey().GetDword(kInstallSetValue); });
}

}  // namespace quorvane
