#pragma once

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

#include "protocol/alert_record.h"
#include "protocol/log_record.h"

// What each kind of alert and of log record means, and which of its fields are filled.
namespace quorvane::console {

template <typename Kind>
constexpr bool IsAnyOf(Kind kind, std::initializer_list<Kind> kinds) {
    return std::ranges::find(kinds, kind) != kinds.end();
}

enum class RecordIcon { None, Pass, Reject, Ignore, Suspend, Authentication, Encryption, Alert, Log, Manager };

// The alert is about a frame that a rule or a property caught; a temporary rule can name its two ends.
bool IsAboutFrame(AlertId id);
// The alert has a destination, ports and a protocol.
bool HasConnection(AlertId id);
// A host has passed one of its limits.
bool IsAboutLimit(AlertId id);

// The cause, with the user's name where it has a place for one. Empty for an unknown kind.
std::string AlertCause(AlertId id, const std::string& user);

struct LogKind {
    // What the record tells of traffic. Each value includes those before it.
    enum class Subject {
        Nothing,
        Host,     // its source
        Rule,     // also destination, ports and protocol
        Session,  // and it has details like an alert
    };

    LogId id;
    RecordIcon icon;
    Subject subject;
    bool names_manager;
    std::string_view text;  // a "%s" stands for the record's name
};

// A kind that the console does not keep has no entry.
const LogKind* FindLogKind(LogId id);
LogKind::Subject SubjectOf(LogId id);
bool NamesManager(LogId id);

// The kind of the alert that a record of kind AlertSent tells of.
inline AlertId LoggedAlert(const LogRecord& log) {
    return AlertId{log.misc};
}
// The record's traffic, time and name in the shape of an alert.
AlertRecord AsAlert(const LogRecord& log);

std::string LogContent(const LogRecord& log);

// The classifiers: which records get a row in the console's grids.
bool Accept(const AlertRecord& alert);
bool Accept(const LogRecord& log);

}  // namespace quorvane::console
