#include "console/logs/record_presenter.h"

#include <fmt/format.h>

#include "console/logs/record_texts.h"
#include "console/shell/db_request.h"
#include "platform/address.h"
#include "protocol/fw_rule.h"
#include "protocol/ip.h"

namespace quorvane::console {
namespace {

template <typename Record>
GridRow RowWithTime(const Stored<Record>& stored) {
    GridRow row{.id = stored.id};
    row.cells[GridRow::kTime].text = TimeOfDayText(stored.record.time);
    row.cells[GridRow::kDate].text = DateText(stored.record.time);
    return row;
}

std::string WithAside(const std::string& text, const std::string& aside) {
    return fmt::format("{} ( {} )", text, aside);
}

}  // namespace

GridRow RecordPresenter::ShowRecord(const Stored<AlertRecord>& stored) const {
    const AlertRecord& alert = stored.record;
    GridRow row = RowWithTime(stored);
    row.cells[0].text = stored.agent;
    row.cells[1].icon = ActionIcon(alert.action);
    row.cells[GridRow::kMessage].text = AlertCause(alert.id, alert.filter_name);
    row.cells[GridRow::kSource] = ShowsSource(alert.id) ? AddressCell(alert.source) : GridCell{kNotApplicable};
    row.cells[GridRow::kDestination] = row.cells[GridRow::kService] = {kNotApplicable};
    if (HasConnection(alert.id)) ShowConnection(alert, row);
    return row;
}

GridRow RecordPresenter::ShowRecord(const Stored<LogRecord>& stored) const {
    const LogRecord& log = stored.record;
    GridRow row = RowWithTime(stored);
    row.cells[0].icon = TypeIcon(log.id);
    row.cells[1].text = stored.agent;
    row.cells[GridRow::kMessage].text = Content(log);
    if (NamesManager(log.id)) row.cells[GridRow::kSource] = AddressCell(log.manager);
    if (ShowsSource(log.id)) row.cells[GridRow::kSource] = AddressCell(log.source);
    if (log.id == LogId::AlertSent ? ShowsLoggedConnection(LoggedAlert(log))
                                   : SubjectOf(log.id) >= LogKind::Subject::Rule)
        ShowConnection(AsAlert(log), row);
    return row;
}

void RecordPresenter::ShowConnection(const AlertRecord& traffic, GridRow& row) const {
    row.cells[GridRow::kDestination] = AddressCell(traffic.destination);
    row.cells[GridRow::kService].text = ServiceText(traffic);
}

GridCell RecordPresenter::AddressCell(uint32_t address) const {
    if (std::optional<std::string> name = names_.LookupNetName(address)) return {std::move(*name)};
    return {.text = hostadtoa(address), .unresolved = address};
}

std::string RecordPresenter::ServiceText(const AlertRecord& traffic) const {
    if (traffic.protocol == kProtocolIcmp) return "ICMP";
    // The server's port is taken to be the smaller one.
    const uint16_t port = std::min(traffic.source_port, traffic.destination_port);
    if (const std::optional<std::string> cached = names_.LookupServiceName(port)) return *cached;
    if (!IsAnyOf(traffic.protocol, {kProtocolTcp, kProtocolUdp})) return std::string(UndefinedProtocolText());
    // Only a real name is cached: the cache knows no protocols, and the other texts depend on one.
    const std::optional<std::string> name = FindServiceName(port);
    if (name) names_.InsertServiceName(port, *name);
    return name.value_or(CommonProtocolName(traffic.protocol, "") + " - Undefined");
}

std::optional<RecordDetails> RecordPresenter::Details(const Stored<AlertRecord>& stored) const {
    return Describe(stored.agent, stored.record, HasConnection(stored.record.id));
}

std::optional<RecordDetails> RecordPresenter::Details(const Stored<LogRecord>& stored) const {
    const LogRecord& log = stored.record;
    if (log.id == LogId::AlertSent) return Details(Stored<AlertRecord>{stored.id, stored.agent, AsAlert(log)});
    if (SubjectOf(log.id) != LogKind::Subject::Session) return std::nullopt;
    RecordDetails details = Describe(stored.agent, AsAlert(log), true);
    details.is_alert = false;
    details.message = Content(log);
    return details;
}

RecordDetails RecordPresenter::Describe(const std::string& agent, const AlertRecord& alert, bool has_connection) const {
    const bool has_ports = has_connection && alert.protocol != kProtocolIcmp;
    return {.agent = agent,
            .time = FullTimeText(alert.time),
            .message = AlertCause(alert.id, alert.filter_name),
            .action = ActionIcon(alert.action),
            .protocol = has_connection ? CommonProtocolName(alert.protocol, kNotApplicable) : kNotApplicable,
            .source = ShowsSource(alert.id) ? AddressText(alert.source) : kNotApplicable,
            .source_port = has_ports ? PortText(alert.source_port, alert.destination_port) : kNotApplicable,
            .destination = has_connection ? AddressText(alert.destination) : kNotApplicable,
            .destination_port = has_ports ? PortText(alert.destination_port, alert.source_port) : kNotApplicable};
}

std::string RecordPresenter::AddressText(uint32_t address) const {
    // An address without a name is cached under its dotted form.
    const std::string dotted = hostadtoa(address);
    const std::string name = names_.LookupNetName(address).value_or(dotted);
    return name == dotted ? dotted : WithAside(name, dotted);
}

std::string RecordPresenter::PortText(uint16_t port, uint16_t other_port) const {
    const std::optional<std::string> name = port <= other_port ? names_.LookupServiceName(port) : std::nullopt;
    return name ? WithAside(std::to_string(port), *name) : std::to_string(port);
}

RecordIcon RecordPresenter::ActionIcon(uint16_t action) const {
    switch (action & (kActionPass | kActionReject | kActionIgnore | kActionAuthenticate | kActionEncrypt)) {
        case kActionPass: return RecordIcon::Pass;
        case kActionReject: return RecordIcon::Reject;
        case kActionIgnore: return RecordIcon::Ignore;
        case kActionAuthenticate: return RecordIcon::Authentication;
        case kActionEncrypt: return RecordIcon::Encryption;
        default: return RecordIcon::None;
    }
}

RecordIcon RecordPresenter::TypeIcon(LogId id) const {
    const LogKind* kind = FindLogKind(id);
    return kind ? kind->icon : RecordIcon::None;
}

// As in the alerts grid: an alert about the VPN, such as a key exchange from a stranger, carries no connection, and
// its empty fields would read as destination 0.0.0.0.
bool RecordPresenter::ShowsLoggedConnection(AlertId id) const {
    return HasConnection(id);
}

}  // namespace quorvane::console
