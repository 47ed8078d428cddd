#include "platform/services/service_entry.h"

#include <cerrno>

#include "platform/registry.h"

namespace quorvane {
namespace {

constexpr uint32_t kOwnProcess = 0x10;
constexpr uint32_t kAutomaticStart = 2;
constexpr uint32_t kNormalErrorControl = 1;
constexpr std::string_view kProgramValue = "ImagePath";

RegistryKey ServiceKey() {
    return RegistryKey(R"(SYSTEM\CurrentControlSet\Services)").Child(kServiceName);
}

}  // namespace

std::optional<std::filesystem::path> InstalledServiceProgram() {
    if (const auto program = ServiceKey().GetString(kProgramValue)) return *program;
    errno = ENOENT;
    return std::nullopt;
}

bool CreateServiceEntry(const std::filesystem::path& program) {
    if (!program.is_absolute() || InstalledServiceProgram()) {
        errno = program.is_absolute() ? EEXIST : EINVAL;
        return false;
    }
    // The program comes last: an entry without it does not count.
    const RegistryKey key = ServiceKey();
    return key.Set("DisplayName", std::string(kServiceDisplayName)) && key.Set("Type", kOwnProcess) &&
           key.Set("Start", kAutomaticStart) && key.Set("ErrorControl", kNormalErrorControl) &&
           key.Set(kProgramValue, program.string());
}

bool DeleteServiceEntry() {
    return ServiceKey().Remove();
}

}  // namespace quorvane
