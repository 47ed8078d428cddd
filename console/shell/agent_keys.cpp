#include "console/shell/agent_keys.h"

namespace quorvane::console {
namespace {

constexpr std::string_view kInternetAddressKey = "AgentInternetIP";
constexpr std::string_view kVpnIdKey = "AgentEntity";
constexpr size_t kMaxText = 255;
constexpr size_t kSentVpnIdLength = 15;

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

}  // namespace quorvane::console
