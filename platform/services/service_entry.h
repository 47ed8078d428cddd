#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// The registry entry that says which program is the service. A failure leaves its reason in errno.
namespace quorvane {

constexpr std::string_view kServiceName = "QuorvaneAgent";
constexpr std::string_view kServiceDisplayName = "Quorvane Agent";

// The program is one path: it is never split or searched for.
std::optional<std::filesystem::path> InstalledServiceProgram();
bool CreateServiceEntry(const std::filesystem::path& program);
bool DeleteServiceEntry();

}  // namespace quorvane
