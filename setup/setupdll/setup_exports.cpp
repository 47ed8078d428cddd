#include "setup/setupdll/setup_exports.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

#include "platform/services/service_control.h"

namespace {

// Cut if need be, and the rest of the buffer cleared.
void CopyText(std::string_view text, std::span<char> buffer) {
    std::fill(std::ranges::copy(text.substr(0, buffer.size() - 1), buffer.begin()).out, buffer.end(), '\0');
}

int Report(const quorvane::ServiceResult& result, char* message) {
    if (message != nullptr) CopyText(result.message, {message, std::min(result.message.size() + 1, kSetupMessageSize)});
    return result.ok ? 1 : 0;
}

std::optional<std::string_view> EntryWith(std::string_view needle, const char* multi_string) {
    for (std::string_view entry = multi_string; !entry.empty(); entry = entry.data() + entry.size() + 1) {
        if (entry.find(needle) != std::string_view::npos) return entry;
    }
    return std::nullopt;
}

std::string_view FirstQuoted(std::string_view entry) {
    const size_t opening = entry.find('"');
    if (opening == std::string_view::npos) return {};
    entry.remove_prefix(opening + 1);
    return entry.substr(0, entry.find('"'));
}

}  // namespace

int CmdInstallService(const char* program, char* message) {
    const quorvane::ServiceResult result = quorvane::CmdInstallService(program != nullptr ? program : "");
    return result.ok ? 1 : Report(result, message);
}

int CmdRemoveService(char* message) {
    return Report(quorvane::CmdRemoveService(), message);
}

int FindDependOnService(const char* needle, const char* first, const char* second, char* output, int output_size) {
    if (needle == nullptr || first == nullptr || second == nullptr || output == nullptr || output_size <= 0) return 0;
    std::optional<std::string_view> entry = EntryWith(needle, first);
    if (!entry) entry = EntryWith(needle, second);
    if (!entry) return 0;
    CopyText(FirstQuoted(*entry), {output, static_cast<size_t>(output_size)});
    return 1;
}

int ReplaceDelimiter(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    char* const text_end = std::find(buffer, buffer + size, '\0');
    std::replace(buffer, text_end, ';', '\0');
    std::fill(text_end, buffer + size, '\0');
    return 0;
}
