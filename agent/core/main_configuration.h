#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "agent/core/config_file.h"
#include "protocol/alert_receiver.h"
#include "protocol/request_codes.h"

namespace quorvane::agent {

// The agent's own settings, kept in "QuorSyst.ini".
struct MainSettings {
    std::string key;  // the control-data key: eight bytes
    std::string commander_password;
    uint16_t tcp_port = kDefaultAgentTcpPort;
    uint16_t udp_port = kDefaultAgentUdpPort;
    std::vector<AlertReceiver> alert_receivers;

    bool operator==(const MainSettings&) const = default;
};

const ConfigLayout& MainConfigLayout();
ConfigContents EncodeMainSettings(const MainSettings& settings);
std::optional<MainSettings> DecodeMainSettings(const ConfigContents& contents);

class MainConfiguration {
public:
    using Edit = std::function<void(MainSettings&)>;

    // The key holds until a saved one is read.
    MainConfiguration(EventLog& log, std::string_view default_key);

    MainSettings Get() const;

    // Changes the settings in force only.
    void Change(const Edit& edit);

    // Changes them if they could be saved so, and else not at all.
    bool ChangeAndSave(const Edit& edit);

    // False for a file that cannot be read; without one, the built-in settings stay.
    bool ReadMainConfiguration();
    bool SaveMainConfiguration();

private:
    ConfigFile file_;
    std::mutex change_mutex_;   // held while a change is being saved
    mutable std::mutex mutex_;  // never held for long: every frame needs the key
    MainSettings settings_;
};

}  // namespace quorvane::agent
