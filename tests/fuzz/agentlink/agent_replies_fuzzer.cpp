// Takes the input as the body of each reply that an agent window shows something of.

#include "console/agentlink/agent_counters.h"
#include "console/agentlink/connection_text.h"
#include "protocol/record_codec.h"
#include "tests/support/manual_clock.h"

namespace quorvane::console {
namespace {

void ShowCounters(ByteView body) {
    AgentCounters counters;
    counters.SetClockOffset(ByteReader(body).I32());
    if (const auto reply = Decoded(DecodeFwCountersReply, body)) {
        counters.ShowFirewallCounters({});
        counters.ShowFirewallCounters(*reply);
    }
    if (const auto reply = Decoded(DecodeNatCountersReply, body)) counters.ShowNatCounters(*reply);
    counters.IsLogFilledBeyond(1);
}

void ShowConnections(ByteView body) {
    const std::optional<ConnectionsPart> part = DecodeConnectionsPart(body);
    if (!part) return;
    static CODBCConnection no_database("none", {.show_open_error = false});
    static NameResolver resolver([](uint32_t, const std::string&) {});
    resolver.SetEnabled(false);
    const NameTables names(no_database);
    test::ManualClock clock;

    CRealTimeConnectionsContainer hosts(0, names, resolver, clock);
    hosts.OnLastConnectionsReply({}, 1);
    clock.Advance(Milliseconds(1));
    hosts.OnLastConnectionsReply(*part, 1);
    for (const CConnectedHost& host : hosts.Hosts()) ServicesText(host, {});
    while (!hosts.Hosts().empty()) hosts.RemoveHost(hosts.Hosts().front().address);
}

}  // namespace
}  // namespace quorvane::console

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quorvane::console::ShowCounters({data, size});
    quorvane::console::ShowConnections({data, size});
    return 0;
}
