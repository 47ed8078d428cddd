#include "utils/report/report.h"

#include <sys/stat.h>

#include <cerrno>
#include <set>

#include <fmt/printf.h>

#include "common/system_keys.h"
#include "common/work_paths.h"
#include "platform/files.h"
#include "platform/program_names.h"
#include "platform/services/service_entry.h"
#include "platform/text.h"
#include "utils/report/registry_dump.h"

namespace quorvane::report {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kReportFile = "REPORT.TXT";
constexpr const char* kNotInstalled = "The Quorvane software probably does not installed ...\n";

struct NetworkCard {
    std::string title;
    std::string service;
    std::string address;
};

bool PrintFileInfo(std::string& report, const fs::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        report += fmt::sprintf("Can't get file information: %s\n", path.string());
        return false;
    }
    std::tm time{};
    gmtime_r(&status.st_mtime, &time);
    const int even_second = time.tm_sec / 2 * 2;
    report += fmt::sprintf("%s %u %u/%u/%u %u:%u:%u\n", path.string(), status.st_size, time.tm_mon + 1, time.tm_mday,
                           time.tm_year + 1900, time.tm_hour, time.tm_min, even_second);
    return true;
}

void DirOfQuorvaneDirectory(std::string& report, const fs::path& directory) {
    std::error_code error;
    std::set<fs::path> files;
    for (fs::directory_iterator entry(directory, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        if (std::error_code ignored; !entry->is_directory(ignored)) files.insert(entry->path());
    }
    if (files.empty()) report += fmt::sprintf("No files in %s directory!\n", directory.string());
    for (const fs::path& file : files) PrintFileInfo(report, file);
}

void GetFilesInfo(std::string& report) {
    report += "---------  Start Quorvane files information ------\n";
    const std::optional<WorkPaths> paths = GetWorkPaths();
    if (!paths) {
        report += kNotInstalled;
    } else if (PrintFileInfo(report, paths->install / ProgramFileName(Program::Controller)) &&
               PrintFileInfo(report, paths->drivers / ProgramFileName(Program::Driver)) &&
               PrintFileInfo(report, paths->install / ProgramFileName(Program::Uninstaller))) {
        DirOfQuorvaneDirectory(report, paths->install);
    }
    report += "---------  End Quorvane files information ------\n";
}

std::optional<std::string> FirstAddress(const RegistryKey& parameters) {
    const std::optional<MultiString> addresses = parameters.GetMultiString("IPAddress");
    if (!addresses) return parameters.GetString("IPAddress");
    return addresses->empty() ? "" : addresses->front();
}

std::optional<std::vector<NetworkCard>> LoadNicsList() {
    if (!NetworkCardsKey().Exists()) return std::nullopt;
    std::vector<NetworkCard> cards;
    for (const std::string& number : NetworkCardsKey().SubKeys()) {
        const RegistryKey card = NetworkCardsKey().Child(number);
        const std::optional<std::string> title = card.GetString("Title");
        const std::optional<std::string> service = card.GetString("ServiceName");
        if (!card.GetString("Description") || !title || !service) return std::nullopt;
        const RegistryKey parameters = ServicesKey().Child(*service).Child(R"(Parameters\Tcpip)");
        if (!parameters.Exists()) continue;
        const std::optional<std::string> address = FirstAddress(parameters);
        if (!address) return std::nullopt;
        cards.push_back({*title, *service, *address});
    }
    return cards;
}

bool PrintDiagnostic(std::string& report) {
    const std::optional<MultiString> bindings = LinkageKey("Tcpip").GetMultiString("Bind");
    const std::optional<std::vector<NetworkCard>> cards = LoadNicsList();
    if (!bindings || !cards) {
        report += bindings ? "Insufficient memory or no Network cards\n" : "TcpIp protocol probably not installed\n";
        return false;
    }
    // Every card whose service name a binding contains, so that a binding of two cards lists both.
    report += "-----  TCPIP protocol bindings  -----\n";
    for (const std::string& binding : *bindings) {
        for (const NetworkCard& card : *cards) {
            if (!card.service.empty() && binding.find(card.service) != std::string::npos)
                report += fmt::sprintf("%s(%s)\n", card.title, card.address);
        }
    }
    report += "-----  End of TCPIP bindings  -----\n";
    return true;
}

std::string ReportText(std::string_view users_text) {
    std::string report = fmt::sprintf(
        "----  Start of user's report  ----\n%s\n-----  End of User's report  -----\nThe Quorvane version is %s\n",
        users_text, VersionText());
    GetFilesInfo(report);
    if (!PrintDiagnostic(report)) return report;
    for (const RegistryKey& key : {VendorKey(), ServicesKey().Child("Tcpip"), ServicesKey().Child(kServiceName)}) {
        report += PrintRegTree(key);
    }
    return report + PrintRegTree(NetworkCardsKey(), {{"ProductName", ServicesKey()},
                                                     {"ServiceName", ServicesKey()},
                                                     {"ProductName", SystemEventSourcesKey()}});
}

}  // namespace

bool PrintRep(std::string_view users_text, std::string& problem) {
    const std::optional<fs::path> path = MakeFullFileName(kReportFile);
    if (!path) {
        problem = Trim(kNotInstalled);
        return false;
    }
    if (ReplaceFile(*path, AsBytes(ReportText(users_text)))) return true;
    const int error = errno;
    problem = fmt::sprintf("Error %d open file %s.\n%s", error, kReportFile, ErrorText(error));
    return false;
}

}  // namespace quorvane::report
