// A logged-in manager says anything at all to a session, which has every facility behind it and no driver.
//
// The input is a byte that picks the role, then frames: u8 request code (0: the body is sent as it is, as noise),
// u8 request id (from 128: with the large-body mark), u16 length, body.

#include <sys/socket.h>

#include <thread>

#include "agent/app/facilities.h"
#include "agent/console/command_interpreter.h"
#include "agent/link/manager_session.h"
#include "common/trace.h"
#include "platform/socket.h"
#include "tests/support/installed/install_directory.h"
#include "tests/support/scratch.h"

namespace quorvane::agent {
namespace {

constexpr std::string_view kKey = "fuzzfuzz";
constexpr Role kRoles[] = {Role::Commander, Role::CommanderPretender, Role::StatisticsReceiver,
                           Role::RemoteDiagnostics};

Bytes SealedStream(ByteReader& in) {
    ByteWriter stream;
    while (!in.AtEnd()) {
        MessageHeader header{.record_id = in.U8()};
        header.request_id = in.U8();
        if (header.request_id >= 128) header.sync_code = kLargeBodyMark;
        const size_t length = in.U16();
        const Bytes body = ToBytes(in.Take(std::min(length, in.Remaining())));
        stream.Append(header.record_id == 0 ? body : SealAgentFrame({header, body}, kKey, 0).value_or(Bytes()));
    }
    return stream.Take();
}

// An agent of which no thread runs.
struct IdleAgent {
    IdleAgent() {
        state.active_facilities = kAllFacilities;
        log.StartEventLog();
        link.dispatcher.Add({commands.DiagnosticRoute()});
        for (const auto& facility : facilities) {
            link.dispatcher.Add(facility->Routes());
            started.push_back(facility.get());
        }
    }
    ~IdleAgent() {
        state.StopRunning();
        while (!facilities.empty()) facilities.pop_back();
    }

    const Clock& clock = SystemClock();
    AgentState state;
    DriverDevice driver;
    EventLog log{clock};
    MainConfiguration configuration{log, kKey};
    AlertSender alerts{log, clock, state.filter_address};
    AlertPipe pipe{clock};
    LinkContext link{{state, configuration, log, alerts, driver, clock}};
    UdpLink udp{link.agent};
    ManagerListener listener{link};
    ListenerCheck check{link, listener};
    FacilityList facilities = MakeFacilities(link.agent, {udp, listener});
    StartedFacilities started;
    CommandInterpreter commands{link, check, pipe, started};
};

void Converse(Role role, ByteView stream) {
    int ends[2] = {-1, -1};
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends);
    const UniqueFd manager(ends[0]);
    const std::jthread talk([&] {
        SendAll(manager.Get(), stream, kForever);
        shutdown(manager.Get(), SHUT_WR);
    });
    const std::jthread listen([&] {
        Bytes replies(kMaxBodySize);
        while (ReceiveSome(manager.Get(), replies, kForever).result == IoResult::Done) {
        }
    });

    IdleAgent agent;
    const auto slot = std::make_shared<SessionSlot>(kCommanderSlot, UniqueFd(ends[1]), kLoopbackAddress, role, 0);
    agent.link.sessions.Occupy(slot);
    ManagerSession(agent.link, slot).ManagerSessionThread({});
}

}  // namespace
}  // namespace quorvane::agent

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvane;
    static const test::ScratchDir root;
    static const test::ScopedEnv installation("QUORVANE_ROOT", root.Path());
    [[maybe_unused]] static const auto directory = test::MakeInstallDirectory();
    SetDebugMask(kAllFacilities);  // every trace line is put together, though none is printed

    ByteReader in({data, size});
    const Role role = agent::kRoles[in.U8() % std::size(agent::kRoles)];
    agent::Converse(role, agent::SealedStream(in));
    return 0;
}
