#include "agent/firewall/property_request.h"

#include "agent/core/list_collector.h"
#include "platform/socket.h"

namespace quorvane::agent {
namespace {

// Where one manager's series of frames has got to.
struct Series {
    uint16_t request_id = 0;
    PropertyKind kind = PropertyKind::General;
    bool kind_complete = false;
    ListProgress progress;
    Bytes items;
};

struct KeptSeries {
    RepeatGuard guard;
    std::optional<Series> series;
};

// The kinds come in rising order, from the general properties on, each whole before the next.
bool TakesItsTurn(std::optional<Series>& series, PropertyKind kind, uint16_t request_id) {
    if (!series) {
        series = Series{.request_id = request_id};
        return kind == PropertyKind::General;
    }
    if (series->request_id != request_id) return false;
    if (!series->kind_complete) return kind == series->kind;
    if (kind <= series->kind) return false;
    series = Series{.request_id = request_id, .kind = kind};
    return true;
}

// Port 0 would have the agent bind wherever the system puts it, where no console could find it again.
bool HasUsablePorts(const PropertyMessage& message) {
    if (message.kind != PropertyKind::General) return true;
    FirewallProperties properties;
    DecodePropertyItems(PropertyKind::General, message.items, properties);
    const FwParams& params = properties.settings.params;
    return params.agent_tcp_port != 0 && params.agent_udp_port != 0;
}

// A port that another program holds is one that the agent cannot move to: the UDP link, which moves at once, would
// stay where it was while the commander is told it succeeded. Such a port is refused before anything changes. The
// ports that the agent holds itself are its own to keep.
bool CanTakePorts(const AgentServices& services, const FwParams& params) {
    const MainSettings configured = services.configuration.Get();
    const uint16_t tcp = params.agent_tcp_port;
    const uint16_t udp = params.agent_udp_port;
    const bool tcp_free =
        tcp == configured.tcp_port || tcp == services.state.manager_port || bool(ListenTcp({.port = tcp}));
    return tcp_free && (udp == configured.udp_port || udp == services.state.udp_port || bool(OpenUdp({.port = udp})));
}

bool ApplyGeneral(Firewall& firewall, const FirewallProperties& properties) {
    FwParams params = properties.settings.params;
    if (!CanTakePorts(firewall.services, params)) return false;
    params.answer_rules = 1;
    const bool ports_saved = firewall.services.configuration.ChangeAndSave([&](MainSettings& settings) {
        settings.tcp_port = params.agent_tcp_port;
        settings.udp_port = params.agent_udp_port;
    });
    // The listener and the UDP link take the new ports when they move, and the driver learns of them then.
    if (!ports_saved || !firewall.configuration.SendParams(params)) return false;
    firewall.configuration.Change([&](FirewallState& state) {
        state.settings = properties.settings.firewall;
        state.half_open = properties.half_open;
    });
    firewall.driver.SetNatAgentPorts(params.agent_tcp_port, params.agent_udp_port);  // there may be no NAT
    return firewall.driver.SetFwProperties(properties.half_open);
}

bool ApplyReceivers(const AgentServices& services, const std::vector<AlertReceiver>& receivers) {
    if (!services.configuration.ChangeAndSave([&](MainSettings& settings) { settings.alert_receivers = receivers; }))
        return false;
    services.alerts.ForgetRepeats();
    return true;
}

bool Apply(Firewall& firewall, PropertyKind kind, ByteView items) {
    FirewallProperties properties;
    DecodePropertyItems(kind, items, properties);
    switch (kind) {
        case PropertyKind::General: return ApplyGeneral(firewall, properties);
        case PropertyKind::AlertReceivers: return ApplyReceivers(firewall.services, properties.alert_receivers);
        case PropertyKind::MonitoredNetworks:
            firewall.monitor.SetMonitoredNetworks(properties.monitored_networks);
            break;
        case PropertyKind::LimitedHosts: firewall.monitor.SetLimitedHosts(properties.limited_hosts); break;
        case PropertyKind::SpoofingNetworks:
            if (!firewall.configuration.SetSpoofNetworks(properties.spoofing_networks)) return false;
            break;
        case PropertyKind::End: break;
    }
    return firewall.configuration.SaveFilterConfiguration();
}

Answer TakeFrame(Firewall& firewall, const RequestContext& request, std::optional<Series>& series) {
    using enum ListProgress::Step;
    const std::optional<PropertyMessage> message = DecodePropertyMessage(request.body);
    const bool in_turn = message && HasUsablePorts(*message) && TakesItsTurn(series, message->kind, request.id);
    const ListProgress::Step step = in_turn ? series->progress.Accept(message->span) : Refused;
    if (step == Refused || message->kind == PropertyKind::End) {
        series.reset();
        return step == Refused ? Reply::IncorrectData : firewall.installer.ActivateFwStrategy(request.peer);
    }
    if (step != Repeat) series->items.insert(series->items.end(), message->items.begin(), message->items.end());
    if (step != Complete) return Reply::NotLastPacket;

    series->kind_complete = true;
    if (Apply(firewall, series->kind, series->items)) return Reply::NeedMore;
    firewall.services.log.WriteLogEvent({.id = LogId::FwStrategyLoadFailed,
                                         .misc = static_cast<uint16_t>(series->kind),
                                         .manager = request.peer,
                                         .name = firewall.configuration.Get().strategy.name});
    return Reply::PropertyIncorrect;
}

}  // namespace

Answer LoadFwProperties(Firewall& firewall, RequestContext& request) {
    KeptSeries& kept = request.Kept<KeptSeries>();
    return kept.guard.Once(request, [&] { return TakeFrame(firewall, request, kept.series); });
}

}  // namespace quorvane::agent
