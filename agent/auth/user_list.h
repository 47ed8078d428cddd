#pragma once

#include <atomic>
#include <optional>
#include <vector>

#include "agent/core/request.h"
#include "platform/clock.h"
#include "protocol/user_file.h"

namespace quorvane::agent {

// Keeps the user file in step with the installed strategy.
class UserList {
public:
    explicit UserList(const Clock& clock) : clock_(clock) {}

    Answer LoadAuthenFilter(RequestContext& request);

    // A strategy without users sends no list of them. So if none has come between the arrival of a strategy's rules
    // and its activation, nobody may log in any more.
    void ExpectList() { list_outstanding_ = true; }
    void OnStrategyInForce();

private:
    Reply Store(UserFile file);

    const Clock& clock_;
    std::atomic<bool> list_outstanding_ = false;
};

// The address that clients are offered ahead of the agent's own, if the strategy has named one.
std::optional<uint32_t> PreferredAgentAddress();

}  // namespace quorvane::agent
