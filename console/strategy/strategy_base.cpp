#include "console/strategy/strategy_base.h"

#include "console/shell/messages.h"
#include "platform/clock.h"

namespace quorvane::console {
namespace {

uint32_t Now() {
    return static_cast<uint32_t>(SystemClock().Now());
}

}  // namespace

StrategyBase::StrategyBase(ObjectStore& store, ObjectType type)
    : CBaseObject(store, type), created_(Now()), updated_(created_) {}

std::optional<Refusal> StrategyBase::CheckSize() const {
    ByteWriter record;
    FillDataBuffer(record);
    if (record.Size() <= UINT16_MAX) return std::nullopt;
    return Refusal{Result::RecordTooLarge, LoadErrorString(Result::RecordTooLarge)};
}

void StrategyBase::StampUpdate() {
    updated_ = Now();
}

void StrategyBase::FillDates(ByteWriter& out) const {
    out.U32(created_).U32(updated_);
}

void StrategyBase::DecodDates(ByteReader& in) {
    created_ = in.U32();
    updated_ = in.U32();
}

Result ReportRefusal(const Refusal& refusal) {
    ReportMessage(Report::Stop, refusal.text);
    return refusal.code;
}

}  // namespace quorvane::console
