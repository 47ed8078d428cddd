#pragma once

#include <list>
#include <optional>

#include "console/agentlink/command.h"
#include "platform/clock.h"
#include "protocol/envelope.h"

namespace quorvane::console {

// Follows the commands that are under way: numbers their requests, matches the replies and sends what comes next.
// It never calls a command's `done` itself. That may open a window and so run the event loop, which the caller must
// do last.
class CommandRunner {
public:
    using Transmit = std::function<void(Message message)>;
    using Notify = std::function<void()>;

    CommandRunner(const Clock& clock, Transmit transmit) : clock_(clock), transmit_(std::move(transmit)) {}

    void Start(Command command, CommandDone done);

    // Nothing for a reply that no command waits for, as are those that follow a request's first refusal.
    std::optional<Notify> OnReply(const MessageHeader& reply);

    bool IsAnyOverdue(Milliseconds limit) const;
    [[nodiscard]] Notify EndAll(const CommandResult& result);

private:
    struct Running {
        Command command;
        CommandDone done;
        size_t step = 0;
        std::optional<uint16_t> request_id = {};  // none while it waits for its turn
        Milliseconds last_heard = {};

        bool IsChain() const { return command.size() > 1; }
    };

    void SendStep(Running& running);
    void StartNextChain();

    const Clock& clock_;
    const Transmit transmit_;
    std::list<Running> running_;
    uint16_t request_counter_ = 0;
};

}  // namespace quorvane::console
