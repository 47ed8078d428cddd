#include "protocol/list_message.h"

#include "protocol/record_codec.h"

namespace quorvane {
namespace {

constexpr size_t kLabelNameSize = 14;
constexpr size_t kIdentityNameSize = 10;

}  // namespace

void EncodeListSpan(ByteWriter& out, const ListSpan& span) {
    out.U16(span.total).U16(span.first).U16(span.last);
}

std::optional<ListSpan> DecodeListSpan(ByteReader& in) {
    const ListSpan span{.total = in.U16(), .first = in.U16(), .last = in.U16()};
    return in.Ok() && span.Valid() ? std::optional(span) : std::nullopt;
}

void EncodeStrategyLabel(ByteWriter& out, const StrategyLabel& label) {
    out.FullText(label.name, kLabelNameSize).U32(label.updated).U32(label.created).U32(label.manager);
}

std::optional<StrategyLabel> DecodeStrategyLabel(ByteReader& in) {
    StrategyLabel label{.name = in.Text(kLabelNameSize), .updated = in.U32(), .created = in.U32(), .manager = in.U32()};
    return IfWhole(in, label);
}

void EncodeStrategyIdentity(ByteWriter& out, const StrategyIdentity& identity) {
    out.Text(identity.name, kIdentityNameSize).U32(identity.installed);
    out.U32(identity.updated).U32(identity.created).U32(identity.manager);
}

std::optional<StrategyIdentity> DecodeStrategyIdentity(ByteReader& in) {
    StrategyIdentity identity{.name = in.Text(kIdentityNameSize),
                              .installed = in.U32(),
                              .updated = in.U32(),
                              .created = in.U32(),
                              .manager = in.U32()};
    return IfWhole(in, identity);
}

void EncodeListHead(ByteWriter& out, const ListHead& head) {
    EncodeStrategyLabel(out, head.strategy);
    EncodeListSpan(out, head.span);
}

std::optional<ListHead> DecodeListHead(ByteReader& in) {
    const auto strategy = DecodeStrategyLabel(in);
    const auto span = DecodeListSpan(in);
    if (!strategy || !span) return std::nullopt;
    return ListHead{*strategy, *span};
}

}  // namespace quorvane
