#pragma once

#include <cstdint>
#include <mutex>

#include <QObject>

#include "console/shell/object_store.h"

namespace quorvane::console {

// The administrator's preferences and statistics settings.
struct ConsoleSettings {
    // Which live connections are shown.
    bool show_icmp = true;
    bool show_dns = true;
    bool show_nbname = true;

    bool resolve_names = true;

    // Which connections go into the statistics database. DNS and nbname are kept only together with UDP.
    bool keep_udp = true;
    bool keep_dns = true;
    bool keep_nbname = true;
    bool keep_icmp = true;

    bool statistics_enabled = true;
    uint32_t statistics_polling_seconds = 600;
    uint32_t statistics_receive_minutes = 60;  // how far back one poll asks
    uint32_t statistics_timeout_seconds = 600;

    bool operator==(const ConsoleSettings&) const = default;
};

// The settings in force. Any thread may read them.
class SharedSettings : public QObject {
    Q_OBJECT

public:
    ConsoleSettings Get() const;
    void Set(ConsoleSettings settings);

    void LoadSettings(const ObjectStore& store);
    Result SaveSettings(ObjectStore& store) const;

signals:
    void Changed();

private:
    mutable std::mutex mutex_;
    ConsoleSettings settings_;
};

}  // namespace quorvane::console
