#pragma once

#include <cstdlib>

#include <gmock/gmock.h>

#include "protocol/property_messages.h"
#include "protocol/rule_messages.h"
#include "tests/support/eventually.h"
#include "tests/support/gateway/gateway.h"
#include "tests/support/lab/traffic.h"

namespace quorvane::test {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

// The usual network with a commander logged in at its gateway, and a web server's port open outside.
class CommandedSite : public testing::Test, public Site {
protected:
    static constexpr Endpoint kWeb{kOutside, 80};
    static constexpr IpNetwork kInsideNetwork{Ipv4(10, 0, 0, 0), Ipv4(255, 255, 255, 0)};

    void Start(const std::string& card = kFilteredCard) {
        Prepare(card);
        quorvane->Start();
        LogIn();
    }

    // For a test that has files to put in place first.
    void Prepare(const std::string& card = kFilteredCard) {
        if (!quorvane) quorvane.emplace(gateway, card);
    }

    void RestartAgent() {
        quorvane->RestartAgent();
        LogIn();
    }

    // The last replies to a strategy's rules and to its properties.
    std::pair<Reply, Reply> SendStrategy(const std::vector<AgentRule>& rules) {
        const Reply filter =
            commander->AskInParts(Request::LoadFwFilter, EncodeFilterMessages({"Office"}, rules)).back();
        return {filter, commander->AskInParts(Request::LoadFwProperties, EncodePropertyMessages(properties)).back()};
    }

    bool Installs(const std::vector<AgentRule>& rules) {
        return SendStrategy(rules) == std::pair(Reply::NeedMore, Reply::Ok);
    }

    void Install(const std::vector<AgentRule>& rules) { ASSERT_TRUE(Installs(rules)); }

    // A number that a longer run may set in the environment.
    static int FromEnvironment(const char* name, int fallback) {
        const char* asked = std::getenv(name);
        return asked ? std::atoi(asked) : fallback;
    }

    static AgentRule Outwards(uint16_t port) {
        return {.source = RuleAddresses::Network(kInsideNetwork.address, kInsideNetwork.mask),
                .protocol = kProtocolTcp,
                .destination_ports = RulePorts::Only(port),
                .action = kActionPass};
    }

    // Takes records out of the log until that event has come.
    LogRecord AwaitEvent(LogId id) {
        const auto found = [&] { return std::ranges::find(unread_, id, &LogRecord::id); };
        const bool came = Eventually([&] {
            std::ranges::move(commander->FetchLog(), std::back_inserter(unread_));
            return found() != unread_.end();
        });
        if (!came) throw std::runtime_error("no event " + std::to_string(static_cast<int>(id)));
        const LogRecord event = *found();
        unread_.erase(found());
        return event;
    }

    std::string Diagnose(std::string_view command) { return diagnostics_->Diagnose(command); }

    // The sizes of the driver's tables take a moment to show.
    bool ComesToShow(std::string_view command, std::string_view text) {
        return Eventually([&] { return Diagnose(command).find(text) != std::string::npos; });
    }

    const EchoServer web{outside, kWeb.port};
    FirewallProperties properties{.monitored_networks = {kInsideNetwork}};
    std::optional<Gateway> quorvane;
    std::optional<Manager> commander;

private:
    void LogIn() {
        commander = quorvane->Commander();
        diagnostics_ = quorvane->Session(Role::RemoteDiagnostics);
    }

    std::optional<Manager> diagnostics_;
    std::vector<LogRecord> unread_;
};

}  // namespace quorvane::test
