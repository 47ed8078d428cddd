#include "setup/remove/installation_files.h"

#include <algorithm>
#include <cctype>

#include "platform/program_names.h"

namespace quorvane::setup {
namespace {

// Besides the programs: what scripts/install copies, what the agent and the service write, and what the desktop
// programs keep beside themselves when they are run from the install directory.
constexpr std::string_view kInstalledFiles[] = {
    "keys.ini",
    // The agent's configuration, logs, strategies, keys and statistics, with the names that earlier releases used.
    "QuorSyst.ini", "QuorSyst.s$i", "IN_QUORV.log", "Filter.ini", "Filter.f$i", ".flt", ".f$s", "NAT.ini", "NAT.n$i",
    ".nat", ".n$s", "STATSTCS.TXT", "STATSTCS.BIN", "FWOLD.flt", "MXFilt.flc", "MXFilt.f$c", "CRProp.flc", "CRProp.f$c",
    "AUTHENT.fla", "AGSITE.i$p", "AUTNTCTN.INI", "ARPQUORV.INI", "REPORT.TXT",
    // The desktop programs' own files.
    "DVDB.INI", "Zel32.lock", "Zel32.socket", "browser.lock", "browser.socket", "authclnt.ini", "odbc.ini", "traps.mdb",
    "statist.mdb", "statist.tmp"};

// Files whose names carry a part of their own: "<strategy>.nat", the day files "<address>.<day>" in hexadecimal,
// and the authentication client's "PreventSecondInstance-<user>" with its socket.
constexpr std::string_view kNatStrategySuffix = ".nat";
constexpr std::string_view kSingleInstancePrefix = "PreventSecondInstance-";
constexpr std::string_view kSocketSuffix = ".socket";

bool AllOf(std::string_view text, int (*is)(int)) {
    return !text.empty() && std::ranges::all_of(text, [is](char c) { return is(static_cast<unsigned char>(c)) != 0; });
}

int IsUpperHex(int c) {
    return static_cast<int>(std::isdigit(c) != 0 || (c >= 'A' && c <= 'F'));
}

bool IsDayFile(std::string_view name) {
    const size_t dot = name.find('.');
    return dot != std::string_view::npos && AllOf(name.substr(0, dot), IsUpperHex) &&
           AllOf(name.substr(dot + 1), IsUpperHex);
}

bool IsSingleInstanceFile(std::string_view name) {
    if (!name.starts_with(kSingleInstancePrefix)) return false;
    std::string_view user = name.substr(kSingleInstancePrefix.size());
    if (user.ends_with(kSocketSuffix)) user.remove_suffix(kSocketSuffix.size());
    return AllOf(user, std::isdigit);
}

bool IsNamedFile(std::string_view name) {
    const bool program = std::ranges::any_of(
        kProgramFiles, [&](const ProgramFile& file) { return file.delivered && file.name == name; });
    return program || std::ranges::count(kInstalledFiles, name) != 0 || IsDayFile(name) ||
           (name.size() > kNatStrategySuffix.size() && name.ends_with(kNatStrategySuffix)) ||
           IsSingleInstanceFile(name);
}

// A file is replaced through a draft ".<name>.<thread>", which a crash may leave behind.
bool IsDraftOfNamedFile(std::string_view name) {
    if (!name.starts_with('.')) return false;
    const size_t dot = name.rfind('.');
    return dot > 1 && AllOf(name.substr(dot + 1), std::isdigit) && IsNamedFile(name.substr(1, dot - 1));
}

}  // namespace

bool IsInstallationFile(std::string_view name) {
    return IsNamedFile(name) || IsDraftOfNamedFile(name);
}

}  // namespace quorvane::setup
