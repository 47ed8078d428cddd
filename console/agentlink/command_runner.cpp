#include "console/agentlink/command_runner.h"

#include <algorithm>

#include <fmt/format.h>

namespace quorvane::console {
namespace {

struct Answered {
    Request request;
    Reply reply;

    bool operator==(const Answered&) const = default;
};

// The requests in the middle of an installation, which Reply::Ok does not answer.
constexpr Answered kAcceptances[] = {
    {Request::LoadFwFilter, Reply::NeedMore},
    {Request::LoadComplexFilter, Reply::ComplexFilterLoaded},
    {Request::LoadAuthFilter, Reply::NeedMore},
    {Request::LoadAuthFilter, Reply::Ok},
    {Request::LoadCryptProperties, Reply::CryptPropertiesLoaded},
    {Request::LoadNatMainSettings, Reply::NeedMore},
    {Request::LoadNatStatics, Reply::NeedMore},
    {Request::LoadNatDynamics, Reply::NeedMore},
    {Request::GetPublicKeys, Reply::PublicKeyDigests},
};

// Replies that more will follow, as does Reply::NotLastPacket to any request.
constexpr Answered kInterimReplies[] = {
    {Request::LoadFwProperties, Reply::NeedMore},
    {Request::LoadAuthFilter, Reply::AuthRulesIncomplete},
    {Request::GetConnections, Reply::NotLastConnections},
    {Request::GetLogs, Reply::NotLastLog},
};

constexpr Request kLargeRequests[] = {Request::LoadComplexFilter, Request::GetPublicKeys, Request::LoadCryptProperties};

bool IsInterim(Answered answered) {
    return answered.reply == Reply::NotLastPacket || std::ranges::count(kInterimReplies, answered) > 0;
}

bool IsAccepted(Answered answered) {
    const bool listed = std::ranges::count(kAcceptances, answered.request, &Answered::request) > 0;
    return listed ? std::ranges::count(kAcceptances, answered) > 0 : answered.reply == Reply::Ok;
}

// The two refusals that a strategy can earn have no names that an administrator could act on.
std::string_view Explanation(Reply reply) {
    switch (reply) {
        case Reply::IncorrectData: return "a list is longer than it takes, or not in order.";
        case Reply::UnsupportedAlgorithms: return "it lacks the encryption that the strategy asks for.";
        default: return ReplyText(reply);
    }
}

CommandResult ResultOf(Answered answered) {
    if (IsAccepted(answered)) return {};
    return {CommandResult::Kind::Refused,
            fmt::format("The agent answered \"{}\" with code {}: {}", RequestName(answered.request),
                        static_cast<uint16_t>(answered.reply), Explanation(answered.reply))};
}

}  // namespace

void CommandRunner::Start(Command command, CommandDone done) {
    Running& running = running_.emplace_back(Running{std::move(command), std::move(done)});
    if (running.IsChain()) return StartNextChain();
    SendStep(running);
}

std::optional<CommandRunner::Notify> CommandRunner::OnReply(const MessageHeader& reply) {
    const Answered answered{Request{reply.record_id}, Reply{reply.sync_code}};
    const auto running = std::ranges::find_if(running_, [&](const Running& candidate) {
        return candidate.request_id == reply.request_id && candidate.command[candidate.step].code == answered.request;
    });
    if (running == running_.end()) return std::nullopt;

    running->last_heard = clock_.Uptime();
    if (IsInterim(answered)) return [] {};
    if (IsAccepted(answered) && ++running->step < running->command.size()) {
        SendStep(*running);
        return [] {};
    }

    CommandDone done = std::move(running->done);
    running_.erase(running);
    StartNextChain();
    return [done = std::move(done), answered] {
        if (done) done(ResultOf(answered));
    };
}

bool CommandRunner::IsAnyOverdue(Milliseconds limit) const {
    return std::ranges::any_of(running_, [&](const Running& running) {
        return running.request_id && clock_.Uptime() - running.last_heard > limit;
    });
}

CommandRunner::Notify CommandRunner::EndAll(const CommandResult& result) {
    return [ended = std::exchange(running_, {}), result] {
        for (const Running& running : ended) {
            if (running.done) running.done(result);
        }
    };
}

void CommandRunner::SendStep(Running& running) {
    RequestMessages& request = running.command[running.step];
    running.request_id = request_counter_++;
    running.last_heard = clock_.Uptime();
    const MessageHeader header{
        .request_id = *running.request_id,
        .sync_code = std::ranges::count(kLargeRequests, request.code) > 0 ? kLargeBodyMark : kRequestMark,
        .record_id = static_cast<uint16_t>(request.code)};
    for (Bytes& body : request.bodies) transmit_({header, std::move(body)});
}

// One chain of requests at a time: the last request of an installation activates whichever rules the agent received
// last.
void CommandRunner::StartNextChain() {
    const auto first = std::ranges::find_if(running_, &Running::IsChain);
    if (first != running_.end() && !first->request_id) SendStep(*first);
}

}  // namespace quorvane::console
