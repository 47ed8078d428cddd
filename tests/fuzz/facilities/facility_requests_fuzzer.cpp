// A commander's requests to firewall and NAT, between traffic and the passing of time. The input is a row of steps:
// u8 request code or one of the three below, u8 request id, u16 length, body.

#include "agent/firewall/firewall_facility.h"
#include "agent/nat/nat_facility.h"
#include "tests/support/agent/agent_rig.h"
#include "tests/support/scratch.h"

using namespace quorvane;

namespace {

constexpr uint8_t kDriverEvents = 0;
constexpr uint8_t kTimePasses = 1;  // the id squared, in seconds
constexpr uint8_t kDebugFilter = 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const test::ScratchDir root;
    static const test::ScopedEnv installation("QUORVANE_ROOT", root.Path());
    static test::AgentRig rig;
    agent::FirewallFacility firewall(rig.services);
    agent::NatFacility nat(rig.services);

    for (ByteReader in({data, size}); !in.AtEnd();) {
        const uint8_t code = in.U8();
        const uint8_t id = in.U8();
        const ByteView body = in.Take(in.U16());
        if (code == kDriverEvents) {
            ByteReader events(body);
            std::vector<FwEventRecord> records = DecodeRest(events, DecodeFwEventRecord);
            firewall.Components().frames.Process(records);
        } else if (code == kTimePasses) {
            rig.clock.Advance(std::chrono::seconds(id * id));
            firewall.MinutePass();
            firewall.Components().monitor.EndIdleSessions(120);
        } else {
            for (agent::AgentFacility* facility : std::initializer_list<agent::AgentFacility*>{&firewall, &nat}) {
                if (code == kDebugFilter) facility->SetDebugFilter(AsText(body));
                rig.Collect(*facility, Request{code}, body, id);
            }
        }
    }
    return 0;
}
