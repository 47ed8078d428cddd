#include "agent/nat/nat_installer.h"

#include "agent/core/list_collector.h"
#include "common/trace.h"
#include "protocol/nat_messages.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {
namespace {

ConfigLayout NatFileLayout() {
    return {.name = "NAT.ini",
            .temporary_name = "NAT.n$i",
            .field_sizes = {StrategyIdentity::kSize, NatAgentPorts::kSize},
            .record_sizes = {0}};
}

NatStaticTable StaticTable(const std::vector<NatStaticEntry>& entries) {
    NatStaticTable table{};
    for (const NatStaticEntry& entry : entries) table[entry.network][entry.host] = entry.local;
    return table;
}

}  // namespace

NatInstaller::NatInstaller(const AgentServices& services, const DriverLink& driver)
    : services_(services), driver_(driver), file_(NatFileLayout(), services.log) {}

Answer NatInstaller::LoadMainSettings(RequestContext& request) {
    std::optional<NatMainMessage> message = DecodeNatMainMessage(request.body);
    if (!message) return Reply::IncorrectData;
    if (request.IsRepeat()) return Reply::NeedMore;
    message->strategy.manager = request.peer;
    const auto edit = [&](NatStrategy& strategy) {
        strategy.identity = IdentityOnArrival(message->strategy, services_.clock);
        strategy.image.settings = message->settings;
    };
    if (!Rewrite(message->strategy, IfAbsent::Create, edit)) return Failure(message->strategy);
    request.MarkApplied();
    return Reply::NeedMore;
}

Answer NatInstaller::LoadStatics(RequestContext& request) {
    return CollectList(
        request, DecodeNatStaticsMessage(request.body), [&](const StrategyLabel& label, const auto& entries) {
            const auto edit = [&](NatStrategy& strategy) { strategy.image.static_table = StaticTable(entries); };
            return Rewrite(label, IfAbsent::Fail, edit) ? Reply::NeedMore : Failure(label);
        });
}

Answer NatInstaller::LoadDynamics(RequestContext& request) {
    return CollectList(request, DecodeNatDynamicsMessage(request.body),
                       [&](const StrategyLabel& label, const auto& ranges) {
                           const auto edit = [&](NatStrategy& strategy) { strategy.image.dynamic_ranges = ranges; };
                           return Rewrite(label, IfAbsent::Fail, edit) ? Reply::NeedMore : Failure(label);
                       });
}

Answer NatInstaller::LoadOneAddresses(RequestContext& request) {
    return CollectList(
        request, DecodeNatOneAddressMessage(request.body), [&](const StrategyLabel& label, const auto& ranges) {
            const auto edit = [&](NatStrategy& strategy) { strategy.image.single_ranges = ranges; };
            const std::optional<NatStrategy> whole = Rewrite(label, IfAbsent::Fail, edit);
            if (!whole || !Activate(*whole) || !SaveNatConfiguration()) return Failure(label);
            services_.log.WriteLogEvent(
                {.id = LogId::NatStrategyLoaded, .manager = label.manager, .name = whole->identity.name});
            return Reply::Ok;
        });
}

std::optional<NatStrategy> NatInstaller::Rewrite(const StrategyLabel& label, IfAbsent if_absent, const Edit& edit) {
    if (!IsSafeStrategyName(label.name)) return std::nullopt;
    const std::lock_guard lock(mutex_);
    std::optional<NatStrategy> strategy = ReadNatFile(IdentityOnArrival(label, services_.clock).name, services_.clock);
    if (!strategy && if_absent == IfAbsent::Create) strategy.emplace();
    if (!strategy) return std::nullopt;
    edit(*strategy);
    return WriteNatFile(*strategy) ? strategy : std::nullopt;
}

Reply NatInstaller::Failure(const StrategyLabel& label) {
    services_.log.WriteLogEvent({.id = LogId::NatStrategyLoadFailed,
                                 .manager = label.manager,
                                 .name = IdentityOnArrival(label, services_.clock).name});
    return Reply::SaveError;
}

bool NatInstaller::Activate(const NatStrategy& strategy) {
    const std::lock_guard lock(mutex_);
    if (!driver_.LoadNatTable(strategy.image)) return false;
    current_ = strategy.identity;
    return true;
}

void NatInstaller::LoadSavedStrategy() {
    if (!ReadNatConfiguration()) {
        if (!file_.Missing()) PrintInfo("        Error reading NAT saved configuration.");
        SaveNatConfiguration();
    }
    if (const std::string name = Current().name; !name.empty()) {
        const std::optional<NatStrategy> strategy = ReadNatFile(name, services_.clock);
        const bool active = strategy && Activate(*strategy);
        services_.log.WriteLogEvent(
            {.id = active ? LogId::NatStrategyActivated : LogId::NatStrategyActivationFailed, .name = name});
        if (active) PrintActivated(Facility::Nat);
    }
    const MainSettings main = services_.configuration.Get();
    driver_.SetNatAgentPorts(main.tcp_port, main.udp_port);
}

bool NatInstaller::ReadNatConfiguration() {
    return file_.ReadConfigFile([&](const ConfigContents& contents) {
        const std::lock_guard lock(mutex_);
        current_ = Field(Decoded(DecodeStrategyIdentity, contents.fields.front()));
        return true;
    });
}

bool NatInstaller::SaveNatConfiguration() {
    return file_.WriteConfigFile([&] {
        const MainSettings main = services_.configuration.Get();
        const NatAgentPorts ports{.tcp_port = main.tcp_port, .udp_port = main.udp_port};
        return ConfigContents{
            .fields = {Encoded(EncodeStrategyIdentity, Current()), Encoded(EncodeNatAgentPorts, ports)}};
    });
}

StrategyIdentity NatInstaller::Current() const {
    const std::lock_guard lock(mutex_);
    return current_;
}

}  // namespace quorvane::agent
