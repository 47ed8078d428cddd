#pragma once

#include <string>
#include <string_view>

namespace quorvane::report {

// Writes "REPORT.TXT" into the install directory: the user's words, and what support needs to know of the
// installation. It names files and never quotes them, so no key gets into it. On failure `problem` says why.
[[nodiscard]] bool PrintRep(std::string_view users_text, std::string& problem);

}  // namespace quorvane::report
