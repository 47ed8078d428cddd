#include "console/logs/ui/records/record_looks.h"

#include <map>

namespace quorvane::console {
namespace {

struct Picture {
    const char* name;
    const char* meaning;
};

const std::map<RecordIcon, Picture> kPictures = {
    {RecordIcon::None, {"", ""}},
    {RecordIcon::Pass, {"pass", "Pass"}},
    {RecordIcon::Reject, {"reject", "Reject"}},
    {RecordIcon::Ignore, {"ignore", "Ignore"}},
    {RecordIcon::Suspend, {"suspend", "Suspend"}},
    {RecordIcon::Authentication, {"authenticate", "Authentication"}},
    {RecordIcon::Encryption, {"encryption", "Encryption"}},
    {RecordIcon::Alert, {"alert", "Alert"}},
    {RecordIcon::Log, {"log", "Log"}},
    {RecordIcon::Manager, {"user", "Manager"}},
};

constexpr int kAgentWidth = 19;
constexpr int kIconWidth = 7;

decltype(TableLooks::columns) Columns(const gui::GridColumn& first, const gui::GridColumn& second,
                                      const char* message) {
    return {first,           second,      {message, 44}, {"Source", 15}, {"Destination", 15},
            {"Service", 14}, {"Time", 9}, {"Date", 15}};
}

}  // namespace

template <>
const TableLooks& LooksOf<AlertRecord>() {
    static const TableLooks looks{"Alerts", RecordIcon::Alert, "-a",
                                  Columns({"Agent", kAgentWidth}, {"Action", kIconWidth}, "Cause")};
    return looks;
}

template <>
const TableLooks& LooksOf<LogRecord>() {
    static const TableLooks looks{"Logs", RecordIcon::Log, "-l",
                                  Columns({"Type", kIconWidth}, {"Agent", kAgentWidth}, "Content")};
    return looks;
}

QString IconName(RecordIcon icon) {
    return kPictures.at(icon).name;
}
QString IconMeaning(RecordIcon icon) {
    return kPictures.at(icon).meaning;
}

}  // namespace quorvane::console
