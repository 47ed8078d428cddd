#pragma once

#include <optional>
#include <string>

#include "console/logs/database/name_tables.h"
#include "console/logs/grid_row.h"

namespace quorvane::console {

// The texts of the details dialog.
struct RecordDetails {
    bool is_alert = true;  // also a log record that tells of an alert
    std::string agent;
    std::string time;
    std::string message;
    RecordIcon action = RecordIcon::None;
    std::string protocol;
    std::string source;
    std::string source_port;
    std::string destination;
    std::string destination_port;
};

// Turns records into what an administrator reads, with the names that the database has cached. Any thread may use it.
class RecordPresenter {
public:
    explicit RecordPresenter(const NameTables& names) : names_(names) {}
    virtual ~RecordPresenter() = default;

    GridRow ShowRecord(const Stored<AlertRecord>& stored) const;
    GridRow ShowRecord(const Stored<LogRecord>& stored) const;

    // None for a kind that has no details.
    std::optional<RecordDetails> Details(const Stored<AlertRecord>& stored) const;
    std::optional<RecordDetails> Details(const Stored<LogRecord>& stored) const;

    // The console's way, which the database browser varies.
    virtual std::string Content(const LogRecord& log) const { return LogContent(log); }
    virtual std::string_view UnreadableRecordText() const {
        return "There is no additional information for this entry.";
    }

protected:
    virtual RecordIcon ActionIcon(uint16_t action) const;
    virtual RecordIcon TypeIcon(LogId id) const;
    virtual bool ShowsSource(AlertId id) const { return id != AlertId::VpnFatalError; }
    virtual bool ShowsSource(LogId id) const { return SubjectOf(id) >= LogKind::Subject::Host; }
    // Whether the log record of such an alert shows a destination and a service.
    virtual bool ShowsLoggedConnection(AlertId id) const;
    virtual std::string_view UndefinedProtocolText() const { return "Undefined protocol or/and service."; }

private:
    GridCell AddressCell(uint32_t address) const;
    std::string ServiceText(const AlertRecord& traffic) const;
    void ShowConnection(const AlertRecord& traffic, GridRow& row) const;

    RecordDetails Describe(const std::string& agent, const AlertRecord& alert, bool has_connection) const;
    std::string AddressText(uint32_t address) const;
    std::string PortText(uint16_t port, uint16_t other_port) const;

    const NameTables& names_;
};

}  // namespace quorvane::console
