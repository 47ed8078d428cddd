#include "auth/client/client_settings.h"

#include <algorithm>

#include "platform/ini_file.h"
#include "platform/installation.h"
#include "platform/text.h"

namespace quorvane::auth {
namespace {

constexpr std::string_view kSection = "QUORVCLIENT";
constexpr size_t kLongestHistory = 9;
constexpr size_t kLongestLastAddress = 15;

bool Write(const ClientSettings& settings) {
    std::optional<IniFile> ini = IniFile::Load(ClientSettingsFile());
    if (!ini) return false;
    std::string history;
    for (const std::string& address : settings.addresses) history += address + ",";
    return ini->Set(kSection, "Name", settings.user) && ini->Set(kSection, "Address", history) &&
           ini->Set(kSection, "MetHod", settings.method) &&
           ini->Set(kSection, "LastIP", settings.last_address.substr(0, kLongestLastAddress)) &&
           ini->Save(ClientSettingsFile());
}

}  // namespace

void ClientSettings::Remember(const std::string& address) {
    const auto begins_with_it = [&](std::string_view known) {
        return EqualIgnoringCase(known.substr(0, address.size()), address);
    };
    if (std::ranges::any_of(addresses, begins_with_it)) return;
    if (addresses.size() >= kLongestHistory) addresses.resize(kLongestHistory - 1);
    addresses.push_back(address);
    std::ranges::sort(addresses, {}, LowerCase);
}

std::filesystem::path ClientSettingsFile() {
    return DesktopFileDir() / "authclnt.ini";
}

std::optional<ClientSettings> LoadClientSettings() {
    const IniFile ini = IniFile::Load(ClientSettingsFile()).value_or(IniFile());
    const auto user = ini.Get(kSection, "Name");
    const auto method = ini.Get(kSection, "MetHod");
    const auto history = ini.Get(kSection, "Address");
    if (!user && !method && !history) return std::nullopt;

    ClientSettings settings{.user = user.value_or(""),
                            .method = method.value_or(""),
                            .last_address = ini.Get(kSection, "LastIP").value_or("")};
    if (history) {
        const std::vector<std::string_view> pieces = Split(*history, ',');
        settings.addresses.assign(pieces.begin(), pieces.end() - 1);  // an entry is what a comma ends
        std::ranges::sort(settings.addresses, {}, LowerCase);
        // A longer history than the box keeps loses what sorts last, as a new entry would make it.
        if (settings.addresses.size() > kLongestHistory) settings.addresses.resize(kLongestHistory);
    }
    return settings;
}

bool SaveClientSettings(const ClientSettings& settings) {
    constexpr int kAttempts = 2;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (Write(settings)) return true;
    }
    return false;
}

}  // namespace quorvane::auth
