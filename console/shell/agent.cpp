#include "console/shell/agent.h"

#include "console/shell/agent_keys.h"
#include "console/shell/messages.h"
#include "platform/keys.h"

namespace quorvane::console {
namespace {

constexpr std::string_view kBandwidthKey = "MaxBandwidth";
constexpr std::string_view kStatusKey = "AgentStatus";
constexpr size_t kReservedSize = 4;

std::string DefaultKey() {
    std::string problem;
    const std::optional<SharedKeys> keys = LoadSharedKeys(problem);
    if (!keys) ReportMessage(Report::LogError, problem);
    return keys ? keys->default_control_key.substr(0, AgentSettings::kKeySize) : "";
}

}  // namespace

CAgent::CAgent(ObjectStore& store) : CBaseObject(store, ObjectType::Agent) {
    settings_.key = DefaultKey();
}

bool CAgent::UsesDefaultKey() const {
    return settings_.key == DefaultKey();
}

float CAgent::GetLogFillRatio() const {
    return static_cast<float>(settings_.log_entries_before_reading) /
           static_cast<float>(log_capacity_ != 0 ? log_capacity_ : kDefaultLogCapacity);
}

void CAgent::FillDataBuffer(ByteWriter& out) const {
    out.U16(settings_.nat_strategy).U32(settings_.nat_counters_time);
    out.BigU32(settings_.address).TerminatedText(settings_.host_name);
    out.U16(settings_.firewall_strategy).U16(settings_.automatic_link).U32(settings_.firewall_counters_time);
    out.U16(settings_.properties).Zeros(kReservedSize);
    out.U16(settings_.reply_timeout).U16(settings_.polling_interval).U16(settings_.log_entries_before_reading);
    out.FullText(settings_.key, AgentSettings::kKeySize);
}

void CAgent::DecodDataBuffer(ByteReader& in) {
    settings_.nat_strategy = in.U16();
    settings_.nat_counters_time = in.U32();
    settings_.address = in.BigU32();
    settings_.host_name = in.TerminatedText();
    settings_.firewall_strategy = in.U16();
    settings_.automatic_link = in.U16() != 0;
    settings_.firewall_counters_time = in.U32();
    settings_.properties = in.U16();
    in.Skip(kReservedSize);
    settings_.reply_timeout = in.U16();
    settings_.polling_interval = in.U16();
    settings_.log_entries_before_reading = in.U16();
    settings_.key = in.Text(AgentSettings::kKeySize);
}

void CAgent::OnDataDecoded() {
    const AgentSettings defaults;
    const std::string section = MakeObjectSectionName(GetType(), GetId());
    settings_.max_bandwidth = static_cast<uint16_t>(Store().GetNumber(section, kBandwidthKey, defaults.max_bandwidth));
    settings_.status =
        static_cast<AgentStatus>(Store().GetNumber(section, kStatusKey, static_cast<uint32_t>(defaults.status)));
    settings_.internet_address = ReadAgentInternetIP(Store(), GetId());
    settings_.vpn_id = ReadAgentEntity(Store(), GetId());

    const StrategyObjects* strategies = LinkedStrategyObjects();
    log_capacity_ = strategies ? strategies->LogCapacity(Store(), settings_.properties).value_or(kDefaultLogCapacity)
                               : kDefaultLogCapacity;
}

Result CAgent::OnDataFilled() {
    const std::string section = MakeObjectSectionName(GetType(), GetId());
    const StrategyObjects* strategies = LinkedStrategyObjects();
    return Store().Change({
        [&] { return Store().SetNumber(section, kBandwidthKey, settings_.max_bandwidth); },
        [&] { return Store().SetNumber(section, kStatusKey, static_cast<uint32_t>(settings_.status)); },
        [&] { return WriteAgentInternetIP(Store(), GetId(), settings_.internet_address); },
        [&] { return WriteAgentEntity(Store(), GetId(), settings_.vpn_id); },
        [&] {
            return strategies ? strategies->SavePolling(Store(), settings_.properties, settings_.polling_interval,
                                                        settings_.log_entries_before_reading)
                              : Result::Ok;
        },
    });
}

const StrategyObjects* CAgent::LinkedStrategyObjects() const {
    return settings_.properties == kNoObject ? nullptr : Store().GetStrategyObjects();
}

}  // namespace quorvane::console
