#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/facility.h"
#include "tests/support/lab/site.h"
#include "tests/support/manager/manager.h"
#include "tests/support/scratch.h"

namespace quorvane::test {

// The built driver and agent, installed on a lab host under a root of their own and run without the service manager.
// Whatever still runs at the end is killed. Every step throws when it fails.
class Gateway {
public:
    // Installs, and starts nothing. Without a card there is no driver, and so no facility.
    Gateway(Host& host, const std::string& card, FacilityMask facilities = kAllFacilities);

    // Shows what the programs printed if the test has failed.
    ~Gateway();

    // Driver and agent; managers are let in when it returns. `{"-D"}` makes the agent print all that it does.
    void Start(const std::vector<std::string>& agent_arguments = {});

    void StartDriver();
    void StartAgent(const std::vector<std::string>& arguments = {});

    // At once, with nothing saved.
    void KillAgent();
    void RestartAgent(const std::vector<std::string>& arguments = {});

    // In order, which takes five seconds. Gives the exit code.
    int StopAgent();

    Job& Agent() { return agent_.value(); }
    Job& Driver() { return driver_.value(); }

    const std::filesystem::path& Root() const { return root_.Path(); }
    std::filesystem::path File(std::string_view name) const { return root_ / "program" / name; }

    // Points the test's own calls (registry, named objects, control device) at this installation while it lives.
    [[nodiscard]] ScopedEnv Enter() const { return {"QUORVANE_ROOT", Root()}; }

    // Connections from the gateway itself, which no rule can refuse; all but the first are logged in.
    Manager Connect(std::string key = DefaultKey()) const;
    Manager Commander() const;
    Manager Session(Role role) const;

private:
    Host& host_;
    const bool has_driver_;
    ScratchDir root_;
    std::optional<Job> driver_;
    std::optional<Job> agent_;
};

// The usual network with a running gateway. Its outer card is shut until a strategy is installed.
struct ProtectedSite : Site {
    static constexpr Endpoint kAgent{kGatewayInside, kDefaultAgentTcpPort};

    explicit ProtectedSite(FacilityMask facilities = kAllFacilities,
                           const std::vector<std::string>& agent_arguments = {})
        : quorvane(gateway, kFilteredCard, facilities) {
        quorvane.Start(agent_arguments);
    }

    Gateway quorvane;
};

}  // namespace quorvane::test
