#pragma once

#include <optional>
#include <string>

namespace quorvane {

struct SharedKeys {
    std::string default_control_key;
    std::string client_key_text;
};

// Reads "keys.ini" from beside the running program. On failure `problem` is a sentence for the user.
std::optional<SharedKeys> LoadSharedKeys(std::string& problem);

}  // namespace quorvane
