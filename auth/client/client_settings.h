#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::auth {

// What the client remembers from one run to the next. The secret phrase is never among it.
struct ClientSettings {
    std::string user;
    std::vector<std::string> addresses;  // in alphabetical order
    std::string method;
    std::string last_address;

    // Adds an address unless a remembered one begins with it; a full history first loses its last.
    void Remember(const std::string& address);
};

std::filesystem::path ClientSettingsFile();

// None when the file holds no settings.
std::optional<ClientSettings> LoadClientSettings();
[[nodiscard]] bool SaveClientSettings(const ClientSettings& settings);

}  // namespace quorvane::auth
