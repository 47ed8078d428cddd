#include "console/shell/agent_keys.h"

namespace quorvane::console {
namespace {

constexpr std::string_view kInternetAddressKey = "AgentInternetIP";
constexpr std::string_view kVpnIdKey = "AgentEntity";
constexpr size_t kMaxText = 255;
constexpr size_t kSentVpnIdLength = 15;

struct TimeKey {
    std::string_view name;
    uint16_t DateTime::*field;
    int64_t lowest;
};

constexpr TimeKey kStatisticsTimeKeys[] = {
    {"AGENTS_STATISTICS_LAST_DAY", &DateTime::day, 1},      {"AGENTS_STATISTICS_LAST_MONTH", &DateTime::month, 1},
    {"AGENTS_STATISTICS_LAST_YEAR", &DateTime::year, 1},    {"AGENT_STATISTICS_LAST_HOUR", &DateTime::hour, 0},
    {"AGENT_STATISTICS_LAST_MINUTE", &DateTime::minute, 0},
};

std::string SectionOf(ObjectId agent) {
    return MakeObjectSectionName(ObjectType::Agent, agent);
}

std::string ReadKey(const ObjectStore& store, ObjectId agent, std::string_view key) {
    return store.GetSetting(SectionOf(agent), key).value_or("").substr(0, kMaxText);
}

Result WriteKey(ObjectStore& store, ObjectId agent, std::string_view key, std::string_view value) {
    return store.Change([&] {
        if (store.GetObjectType(agent) != ObjectType::Agent) return Result::InvalidObject;
        return store.SetSetting(SectionOf(agent), key, value);
    });
}

}  // namespace

std::string ReadAgentInternetIP(const ObjectStore& store, ObjectId agent) {
    return ReadKey(store, agent, kInternetAddressKey);
}

std::string ReadAgentEntity(const ObjectStore& store, ObjectId agent) {
    return ReadKey(store, agent, kVpnIdKey);
}

Result WriteAgentInternetIP(ObjectStore& store, ObjectId agent, std::string_view address) {
    return WriteKey(store, agent, kInternetAddressKey, address);
}

Result WriteAgentEntity(ObjectStore& store, ObjectId agent, std::string_view vpn_id) {
    return WriteKey(store, agent, kVpnIdKey, vpn_id);
}

std::string GetAgentEntity(const ObjectStore& store, ObjectId agent) {
    return ReadAgentEntity(store, agent).substr(0, kSentVpnIdLength);
}

Result SaveAgentStatisticsTimes(ObjectStore& store, ObjectId agent, const DateTime& time) {
    return store.Change([&] {
        for (const TimeKey& key : kStatisticsTimeKeys) {
            const Result result = WriteKey(store, agent, key.name, std::to_string(time.*key.field));
            if (result != Result::Ok) return result;
        }
        return Result::Ok;
    });
}

std::optional<DateTime> LoadAgentStatisticsTimes(const ObjectStore& store, ObjectId agent) {
    DateTime time{};
    for (const TimeKey& key : kStatisticsTimeKeys) {
        const int64_t value = store.GetNumber(SectionOf(agent), key.name, -1);
        if (value < key.lowest || value >= UINT16_MAX) return std::nullopt;
        time.*key.field = static_cast<uint16_t>(value);
    }
    return time;
}

}  // namespace quorvane::console
