#include "dbtools/browser/listing.h"

#include <fmt/format.h>

#include "console/logs/record_texts.h"
#include "dbtools/browser/browser_presenter.h"
#include "platform/address.h"
#include "protocol/code_text.h"
#include "protocol/fw_rule.h"
#include "protocol/ip.h"

namespace quorvane::dbtools {
namespace {

using console::FullTimeText;
using console::kNotApplicable;
using console::NameTables;
using Subject = console::LogKind::Subject;

constexpr int64_t kRowsPerStep = 200;

constexpr CodeText<uint16_t> kActions[] = {{kActionPass, "Pass"}, {kActionReject, "Reject"}, {kActionIgnore, "Ignore"}};
constexpr CodeText<uint16_t> kLogTypes[] = {{kAlertLogs, "Alert"}, {kManagerLogs, "Manager"}, {kPlainLogs, "Log"}};

constexpr char kSourceLabel[] = "     Source address     :";
constexpr char kDestinationLabel[] = "     Destination address:";

std::string ActionName(uint16_t action) {
    return std::string(TextOf<uint16_t>(kActions, action & (kActionPass | kActionReject | kActionIgnore), ""));
}

std::string ProtocolName(uint16_t protocol) {
    return protocol == kProtocolAny ? "Any" : console::CommonProtocolName(protocol, "Other");
}

std::string AddressText(const NameTables& names, uint32_t address) {
    const std::string dotted = hostadtoa(address);
    const std::string name = names.LookupNetName(address).value_or(dotted);
    return name == dotted ? dotted : fmt::format("{} ({} )", dotted, name);
}

std::string PortText(const NameTables& names, uint16_t port, uint16_t protocol) {
    if (protocol == kProtocolIcmp) return kNotApplicable;
    return fmt::format("{}:{}", port, names.LookupServiceName(port).value_or(""));
}

// An entry's texts; what the record's kind does not have stays "N/A".
struct Entry {
    struct End {
        std::string address = kNotApplicable;
        std::string port = kNotApplicable;
    };

    std::string message;
    std::string action = kNotApplicable;
    std::string protocol = kNotApplicable;
    End source;
    End destination;
    bool without_destination = false;
};

Entry Describe(const NameTables& names, const AlertRecord& alert) {
    return {
        .message = console::AlertCause(alert.id, alert.filter_name),
        .action = ActionName(alert.action),
        .protocol = ProtocolName(alert.protocol),
        .source = {AddressText(names, alert.source), PortText(names, alert.source_port, alert.protocol)},
        .destination = {AddressText(names, alert.destination), PortText(names, alert.destination_port, alert.protocol)},
        .without_destination = console::IsAboutLimit(alert.id)};
}

bool PrintsManager(LogId id) {
    if (id == LogId::FwStrategyLoaded) return false;
    return console::NamesManager(id) || id == LogId::NatStrategyActivated ||
           (id >= LogId::LogCleared && id < LogId::TempRuleExpired);
}

Entry Describe(const NameTables& names, const LogRecord& log) {
    const Entry traffic = Describe(names, console::AsAlert(log));
    const Subject subject = log.id <= LogId::NatMapping ? console::SubjectOf(log.id) : Subject::Nothing;
    Entry entry{.message = BrowserPresenter(names).Content(log)};
    if (PrintsManager(log.id)) entry.source.address = AddressText(names, log.manager);
    if (subject >= Subject::Host) entry.source.address = traffic.source.address;
    if (subject >= Subject::Rule) {
        entry.action = traffic.action;
        entry.protocol = traffic.protocol;
    }
    if (subject == Subject::Session) {
        entry.source.port = traffic.source.port;
        if (!traffic.without_destination) entry.destination = traffic.destination;
    }
    return entry;
}

ListingLine EndLine(const char* label, const Entry::End& end, const std::string& protocol) {
    return {{label, end.address}, {" Port:", end.port}, {" Protocol:", protocol}};
}

std::vector<ListingLine> EntryLines(int64_t number, uint32_t time, const std::string& agent, const Entry& entry) {
    return {{{fmt::format("{:4} ", number), FullTimeText(time)},
             {" Agent:", agent},
             {" Message:", entry.message},
             {" Action:", entry.action}},
            EndLine(kSourceLabel, entry.source, entry.protocol),
            entry.without_destination
                ? ListingLine{{kDestinationLabel, "N/A "}, {"port:", "N/A "}, {"Protocol:", "N/A "}}
                : EndLine(kDestinationLabel, entry.destination, entry.protocol)};
}

template <size_t N>
std::string ChosenKinds(const CodeText<uint16_t> (&choices)[N], uint16_t kinds) {
    std::string text;
    for (const auto& choice : choices)
        if (kinds & choice.code) text += fmt::format("{} {}", text.empty() ? "" : ",", choice.text);
    return text;
}

}  // namespace

template <typename Record>
Listing<Record>::Listing(console::CODBCConnection& database, CRecordFilter filter)
    : table_(database), names_(database), filter_(std::move(filter)), last_id_(table_.GetMaxId()) {}

template <typename Record>
std::string Listing<Record>::Title() {
    return std::is_same_v<Record, AlertRecord> ? "Alert data base listing" : "Log data base listing";
}

template <typename Record>
std::vector<ListingLine> Listing<Record>::FilterLines() const {
    const Labelled kinds = std::is_same_v<Record, AlertRecord>
                               ? Labelled{"Action:", ChosenKinds(kActions, filter_.kinds)}
                               : Labelled{"Type of log:", ChosenKinds(kLogTypes, filter_.kinds)};
    return {
        {{"Current filter:"}},
        {{"View from:", FullTimeText(filter_.from.time)}, {"    Through:", FullTimeText(filter_.through.time)}},
        {{"Agent:", filter_.agents.empty() ? " (All)" : fmt::format(" {}", fmt::join(filter_.agents, ", "))}},
        {kinds},
        {{"Service:", filter_.port == kAnyPort ? " (All)" : std::to_string(filter_.port)}},
        {{"Protocol:", filter_.protocol == kProtocolAny ? "(All)" : ProtocolName(filter_.protocol)}},
        {{"Source mask:", hostadtoa(filter_.source)}, {"    Destination mask:", hostadtoa(filter_.destination)}},
    };
}

template <typename Record>
std::vector<ListingLine> Listing<Record>::Step() {
    if (ahead_.empty()) {
        const auto page = table_.SelectPage({{"ID <= ?", {last_id_}}}, {.id = next_after_, .limit = kRowsPerStep});
        next_after_ = page.empty() ? last_id_ : page.back().id;
        for (const auto& stored : page)
            if (filter_.Matches(stored)) ahead_.push_back(stored);
        return {};
    }
    const console::Stored<Record> stored = std::move(ahead_.front());
    ahead_.pop_front();
    return EntryLines(++entries_, stored.record.time, stored.agent, Describe(names_, stored.record));
}

template class Listing<AlertRecord>;
template class Listing<LogRecord>;

}  // namespace quorvane::dbtools
