#include "console/strategy/filter.h"

namespace quorvane::console {
namespace {

constexpr size_t kCommentSizeOffset = 26;

// An old rule is the beginning of a current one; the fields that it lacks are zero.
std::optional<FilterRule> CopyRule(ByteReader& in, size_t rule_size) {
    const ByteView fields = in.Take(rule_size);
    ByteReader comment_size(fields);
    comment_size.Skip(kCommentSizeOffset);
    const ByteView comment = in.Take(comment_size.U16());
    if (!in.Ok()) return std::nullopt;

    const Bytes widened = ByteWriter().Append(fields).PadTo(FilterRule::kSize).Append(comment).Take();
    ByteReader rule(widened);
    return DecodeFilterRule(rule);
}

}  // namespace

void CFilter::DecodOldRecord(ByteReader& in, size_t rule_size) {
    SetAuthor(in.TerminatedText());
    properties_ = in.U16();
    partners_ = kNoObject;
    DecodDates(in);
    rules_.clear();
    while (!in.AtEnd()) {
        std::optional<FilterRule> rule = CopyRule(in, rule_size);
        if (!rule) return in.Fail();
        rules_.push_back(std::move(*rule));
    }
}

}  // namespace quorvane::console
