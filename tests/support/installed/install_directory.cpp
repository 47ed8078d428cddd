#include "tests/support/installed/install_directory.h"

#include <stdexcept>

#include "platform/installation.h"
#include "setup/services/first_settings.h"

namespace quorvane::test {

std::filesystem::path MakeInstallDirectory() {
    std::filesystem::create_directories(ProgramDir());
    if (const ServiceResult result = setup::RegisterInstallation(); !result.ok)
        throw std::runtime_error(result.message);
    return ProgramDir();
}

}  // namespace quorvane::test
