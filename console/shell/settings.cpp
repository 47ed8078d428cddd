#include "console/shell/settings.h"

#include "console/shell/window_layout.h"

namespace quorvane::console {
namespace {

// The keys are spelled as existing stores have them.
template <typename Settings, typename Visit>
void ForEachKey(Settings& settings, Visit visit) {
    visit("ICMP_Connections", settings.show_icmp);
    visit("Domain_Connections", settings.show_dns);
    visit("Nbname_Requests", settings.show_nbname);
    visit("Domain_Requests", settings.resolve_names);
    visit("bWriteReadUDPConnections", settings.keep_udp);
    visit("bWriteReadDNSConnections", settings.keep_dns);
    visit("bWriteReadNBNAMEConnections", settings.keep_nbname);
    visit("bWriteReadICMPConnections", settings.keep_icmp);
    visit("Statistics_poolling_interval", settings.statistics_polling_seconds);
    visit("Statistics_recieve_interval", settings.statistics_receive_minutes);
    visit("Enable_statistics", settings.statistics_enabled);
    visit("Statistics_timeout", settings.statistics_timeout_seconds);
}

}  // namespace

ConsoleSettings SharedSettings::Get() const {
    const std::scoped_lock lock(mutex_);
    return settings_;
}

void SharedSettings::Set(ConsoleSettings settings) {
    if (!settings.keep_udp) settings.keep_dns = settings.keep_nbname = false;
    {
        const std::scoped_lock lock(mutex_);
        settings_ = settings;
    }
    emit Changed();
}

void SharedSettings::LoadSettings(const ObjectStore& store) {
    ConsoleSettings settings;
    ForEachKey(settings, [&]<typename Value>(std::string_view key, Value& value) {
        value = static_cast<Value>(store.GetNumber(kSetupSection, key, value));
    });
    Set(settings);
}

Result SharedSettings::SaveSettings(ObjectStore& store) const {
    const ConsoleSettings settings = Get();
    return store.Change([&] {
        Result result = Result::Ok;
        ForEachKey(settings, [&](std::string_view key, int64_t value) {
            if (result == Result::Ok) result = store.SetNumber(kSetupSection, key, value);
        });
        return result;
    });
}

}  // namespace quorvane::console
