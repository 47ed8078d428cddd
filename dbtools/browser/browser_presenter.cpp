#include "dbtools/browser/browser_presenter.h"

#include "protocol/fw_rule.h"

namespace quorvane::dbtools {

using console::RecordIcon;

std::string BrowserPresenter::Content(const LogRecord& log) const {
    return log.id == LogId::SessionReplaced ? "Session replaced by new one" : RecordPresenter::Content(log);
}

RecordIcon BrowserPresenter::ActionIcon(uint16_t action) const {
    constexpr uint16_t kActionSuspend = 0x20;
    const uint16_t verdict = action & ~(kActionAlert | kActionLog);
    if (verdict == kActionSuspend) return RecordIcon::Suspend;
    return verdict & kActionSuspend ? RecordIcon::None : RecordPresenter::ActionIcon(verdict);
}

RecordIcon BrowserPresenter::TypeIcon(LogId id) const {
    using enum LogId;
    if (id == AlertSent) return RecordIcon::Alert;
    if (console::IsAnyOf(id, {FwResumed, FwSuspended, NewCryptionKey, NatStrategyLoaded})) return RecordIcon::Manager;
    const bool of_firewall = id >= AgentStarted && id <= TempRuleExpired;
    const bool of_nat = id >= NatStrategyActivated && id <= NatMapping;
    return of_firewall || of_nat ? RecordIcon::Log : RecordIcon::None;
}

}  // namespace quorvane::dbtools
