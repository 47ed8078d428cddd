#include "agent/auth/method_plugin.h"

#include <fmt/format.h>

#include "agent/core/installed_file.h"
#include "agent/firewall/temp_rules.h"
#include "common/pipes_and_files.h"

namespace quorvane::agent {

std::optional<std::filesystem::path> FindPlugin(uint16_t method, const AuthRequest& request) {
    constexpr size_t kShortestName = 3;
    constexpr size_t kLongestName = 15;
    const std::string name =
        G_GetPrivateProfileString(fmt::format("METHOD{}", method), "DLL_NAME", "N", InstalledFile("AUTNTCTN.INI"));
    if (name.size() >= kShortestName) return InstalledFile(name.substr(0, kLongestName));
    Trace(request, "file AUTNTCTN.INI not founded or not correct for this method");
    return std::nullopt;
}

void CallPlugin(const std::filesystem::path& plugin, const char* routine, AuthRequest& request) {
    const std::optional<SharedLibrary> library = SharedLibrary::Load(plugin);
    if (AuthRoutine* const call = library ? library->Find<AuthRoutine>(routine) : nullptr) {
        call(&request);
    } else {
        request.status = AuthStatus::PluginMissing;
    }
}

void Trace(const AuthRequest& request, std::string_view text) {
    // The name is a stranger's text, on its way to a terminal.
    std::string user = request.user;
    std::ranges::replace_if(
        user, [](unsigned char c) { return c < ' '; }, '?');
    PrintAuthentication(request.client.address, user, text);
}

}  // namespace quorvane::agent
