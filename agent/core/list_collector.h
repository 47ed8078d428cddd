#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "agent/core/request.h"
#include "protocol/list_message.h"

// Lists that a manager sends in several frames.
namespace quorvane::agent {

// Follows the indexes of one list, which must come in order and without gaps.
class ListProgress {
public:
    enum class Step { Refused, Repeat, Partial, Complete };

    Step Accept(const ListSpan& span) {
        if (next_ > 0 && span.total != total_) return Step::Refused;
        if (span.total > 0 && span.first != next_) return span.first < next_ ? Step::Repeat : Step::Refused;
        total_ = span.total;
        next_ += span.Count();
        return span.EndsList() ? Step::Complete : Step::Partial;
    }

    bool Begun() const { return next_ > 0; }

private:
    size_t total_ = 0;
    size_t next_ = 0;
};

// Gives a frame that is sent twice in a row the same answer without acting on it again.
class RepeatGuard {
public:
    template <typename Handler>
    Answer Once(const RequestContext& request, Handler handle) {
        if (!answer_ || id_ != request.id || !std::ranges::equal(body_, request.body)) {
            answer_ = handle();
            id_ = request.id;
            body_ = ToBytes(request.body);
        }
        return *answer_;
    }

private:
    uint16_t id_ = 0;
    Bytes body_;
    std::optional<Answer> answer_;
};

template <typename Record>
struct ListAssembly {
    uint16_t request_id = 0;
    ListProgress progress;
    std::vector<Record> records;
};

template <typename Record>
struct KeptList {
    RepeatGuard guard;
    ListAssembly<Record> assembly;
};

// The handler of one frame of a list; `message` is its decoded body. Once the list is whole, the answer is that of
// `apply(const StrategyLabel&, std::vector<Record>)`, whose label names the manager. A frame that is malformed or out
// of turn discards what was collected.
template <typename Record, typename Apply>
Answer CollectList(RequestContext& request, const std::optional<ListMessage<Record>>& message, Apply apply,
                   Reply partial = Reply::NotLastPacket) {
    using enum ListProgress::Step;
    KeptList<Record>& kept = request.Kept<KeptList<Record>>();
    return kept.guard.Once(request, [&]() -> Answer {
        ListAssembly<Record> list = std::exchange(kept.assembly, {});
        if (!message || (list.progress.Begun() && list.request_id != request.id)) return Reply::IncorrectData;
        const ListProgress::Step step = list.progress.Accept(message->head.span);
        if (step == Refused) return Reply::IncorrectData;
        if (step != Repeat) list.records.insert(list.records.end(), message->records.begin(), message->records.end());
        if (step == Complete) {
            StrategyLabel strategy = message->head.strategy;
            strategy.manager = request.peer;
            return apply(strategy, std::move(list.records));
        }
        list.request_id = request.id;
        kept.assembly = std::move(list);
        return partial;
    });
}

}  // namespace quorvane::agent
