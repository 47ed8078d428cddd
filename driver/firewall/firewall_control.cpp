#include "driver/firewall/firewall.h"

namespace quorvane::driver {

IoctlResult Firewall::FwIoctl(IoctlRequest& request) {
    using enum RuleListType;
    constexpr size_t kWord = sizeof(uint16_t), kRule = FwRuleRecord::kSize;
    static constexpr IoctlRoute<Firewall> kRoutes[] = {
        {kIoctlFwReadEvents, FwEventBuffer::kSize, FwEventBuffer::kSize, &Firewall::ReadEvents},
        {kIoctlFwReadTable, kWord, kFwRuleTableSize, &Firewall::ReadTable},
        {kIoctlFwSortRules, 0, 0, &Firewall::SortRules},
        {kIoctlFwSetParams, FwParams::kSize, 0, &Firewall::SetParams},
        {kIoctlFwGetParams, 0, FwParams::kSize, &Firewall::GetParams},
        {kIoctlFwGetMode, 0, kWord, &Firewall::GetMode},
        {kIoctlFwSetMode, kWord, 0, &Firewall::SetMode},
        {kIoctlFwSetIpsecValue, sizeof(uint32_t), 0, &Firewall::SetIpsecValue},
        {kIoctlFwSetCounters, FwCounters::kSize, 0, &Firewall::SetCounters},
        {kIoctlFwGetCounters, 0, FwCounters::kSize, &Firewall::GetCounters},
        {kIoctlFwClearNetworks, 0, 0, &Firewall::ClearNetworks},
        {kIoctlFwAddNetwork, IpNetwork::kSize, 0, &Firewall::AddNetwork},
        {kIoctlFwAddRule, kRule, kWord, &Firewall::AddRule<Strategy, ListEnd::Tail>},
        {kIoctlFwInsertRule, kRule, kWord, &Firewall::AddRule<Strategy, ListEnd::Head>},
        {kIoctlFwAddTempRule, kRule, kWord, &Firewall::AddRule<Temporary, ListEnd::Head>},
        {kIoctlFwAppendTempRule, kRule, kWord, &Firewall::AddRule<Temporary, ListEnd::Tail>},
        {kIoctlFwClearRules, 0, 0, &Firewall::ClearRules},
        {kIoctlFwRemoveTempRule, kWord, kWord, &Firewall::RemoveTempRule},
        {kIoctlFwSetProperties, HalfOpenSettings::kSize, 0, &Firewall::SetProperties},
        {kIoctlFwSuspend, 0, 0, &Firewall::EnterMode<FilterMode::Suspended>},
        {kIoctlFwResume, 0, 0, &Firewall::EnterMode<FilterMode::Filtering>},
    };
    return RouteIoctl(*this, kRoutes, request);
}

bool Firewall::ReadEvents(IoctlRequest& request) {
    const size_t wanted = request.input.U16();
    if (wanted == 0 || wanted > FwEventBuffer::kMaxRecords) return false;
    events_.QueueTake(wanted, event_buffer_.records);
    event_buffer_.dynamic_rules = static_cast<uint16_t>(rules_.Count(RuleListType::Dynamic));
    event_buffer_.temporary_rules = static_cast<uint16_t>(rules_.Count(RuleListType::Temporary));
    event_buffer_.strategy_rules = static_cast<uint16_t>(rules_.Count(RuleListType::Strategy));
    event_buffer_.half_open_records = static_cast<uint16_t>(half_open_.Count());
    event_buffer_.local_address = state_.local_address;
    EncodeFwEventBuffer(request.output, event_buffer_);
    return true;
}

bool Firewall::ReadTable(IoctlRequest& request) {
    const RuleListType list{request.input.U16()};
    if (list > RuleListType::Strategy) return false;
    EncodeFwRuleTable(request.output, rules_.Images(list));
    return true;
}

template <RuleListType List, ListEnd End>
bool Firewall::AddRule(IoctlRequest& request) {
    const std::optional<FwRuleRecord> record = DecodeFwRuleRecord(request.input);
    if (!record) return false;
    // The administrator's and the watches' rules are due before any that the driver made itself.
    const RuleEntry* entry = rules_.FwNewRuleEntry(*record, List, End);
    if (entry == nullptr && dynamic_rules_.MakeRoomForLoadedRule()) entry = rules_.FwNewRuleEntry(*record, List, End);
    if (entry == nullptr) return false;
    request.output.U16(entry->id);
    return true;
}

bool Firewall::RemoveTempRule(IoctlRequest& request) {
    const uint16_t id = request.input.U16();
    if (!rules_.RemoveTemporaryRule(id)) return false;
    request.output.U16(id);
    return true;
}

bool Firewall::SortRules(IoctlRequest&) {
    rules_.SortByHits();
    return true;
}

bool Firewall::ClearRules(IoctlRequest&) {
    rules_.Clear();
    return true;
}

bool Firewall::AddNetwork(IoctlRequest& request) {
    const std::optional<IpNetwork> network = DecodeIpNetwork(request.input);
    if (!network || spoofing_networks_.size() == kMaxSpoofingNetworks) return false;
    spoofing_networks_.push_back(*network);
    return true;
}

bool Firewall::ClearNetworks(IoctlRequest&) {
    spoofing_networks_.clear();
    return true;
}

bool Firewall::SetParams(IoctlRequest& request) {
    if (!Store(DecodeFwParams(request.input), params_)) return false;
    state_.agent_tcp_port = params_.agent_tcp_port;
    state_.agent_udp_port = params_.agent_udp_port;
    return true;
}

bool Firewall::GetParams(IoctlRequest& request) {
    EncodeFwParams(request.output, params_);
    return true;
}

bool Firewall::SetProperties(IoctlRequest& request) {
    return Store(DecodeHalfOpenSettings(request.input), half_open_settings_);
}

bool Firewall::SetIpsecValue(IoctlRequest& request) {
    return Store(DecodeLoneAddress(request.input), state_.firewall_ipsec_address);
}

bool Firewall::SetMode(IoctlRequest& request) {
    mode_ = FilterMode{request.input.U16()};
    return true;
}

template <FilterMode Mode>
bool Firewall::EnterMode(IoctlRequest&) {
    mode_ = Mode;
    return true;
}

bool Firewall::GetMode(IoctlRequest& request) {
    request.output.U16(static_cast<uint16_t>(mode_));
    return true;
}

bool Firewall::SetCounters(IoctlRequest& request) {
    return Store(DecodeFwCounters(request.input), counters_);
}

bool Firewall::GetCounters(IoctlRequest& request) {
    EncodeFwCounters(request.output, counters_);
    return true;
}

}  // namespace quorvane::driver
