#include "platform/keys.h"

#include <cerrno>

#include <fmt/format.h>

#include "platform/ini_file.h"
#include "platform/installation.h"
#include "platform/text.h"

namespace quorvane {

std::optional<SharedKeys> LoadSharedKeys(std::string& problem) {
    constexpr size_t kKeyLength = 8;
    const std::filesystem::path path = ExecutableDir() / "keys.ini";
    const std::optional<Bytes> contents = ReadFile(path);
    if (!contents) {
        problem = fmt::format("Cannot read the key file {}: {}.", path.string(), ErrorText(errno));
        return std::nullopt;
    }
    const IniFile ini = IniFile::Parse(AsText(*contents));
    SharedKeys keys{.default_control_key = ini.Get("Keys", "DefaultControlDataKey").value_or(""),
                    .client_key_text = ini.Get("Keys", "ClientKeyText").value_or("")};
    if (keys.default_control_key.size() != kKeyLength || keys.client_key_text.size() < kKeyLength) {
        problem = fmt::format("{0} needs a DefaultControlDataKey of {1} characters and a ClientKeyText of {1} or more.",
                              path.string(), kKeyLength);
        return std::nullopt;
    }
    return keys;
}

}  // namespace quorvane
