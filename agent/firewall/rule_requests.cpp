#include "agent/firewall/rule_requests.h"

#include "agent/core/list_collector.h"
#include "protocol/rule_messages.h"

namespace quorvane::agent {

Answer LoadOldFilter(Firewall& firewall, RequestContext& request) {
    return CollectList(request, DecodeFilterMessage(request.body),
                       [&](const StrategyLabel& label, const std::vector<AgentRule>& rules) {
                           return firewall.installer.StoreRuleList(label, rules) ? Reply::NeedMore : Reply::SaveError;
                       });
}

Answer LoadComplexFilter(Firewall& firewall, RequestContext& request) {
    std::optional<ListMessage<AgentCryptRule>> message = DecodeComplexFilterMessage(request.body);
    if (!message) return Reply::ComplexFilterError;
    message->head.strategy.manager = request.peer;
    const bool stored = firewall.installer.StoreCombined(message->head.strategy, std::move(message->records));
    return stored ? Reply::ComplexFilterLoaded : Reply::ComplexFilterError;
}

Answer LoadTempRules(Firewall& firewall, RequestContext& request) {
    const std::optional<TempRulesMessage> message = DecodeTempRulesMessage(request.body);
    const auto add_all = [&](const StrategyLabel&, const std::vector<AgentRule>& rules) {
        for (const AgentRule& rule : rules) {
            const bool added = firewall.temp_rules.AddTempRule(rule, message->lifetime_minutes);
            LogRecord event = RuleEvent(added ? LogId::TempRuleLoaded : LogId::TempRuleLoadFailed, rule);
            event.misc = message->lifetime_minutes;
            event.manager = request.peer;
            event.name = std::to_string(rules.size());  // the one field left for the number of rules
            firewall.services.log.WriteLogEvent(event);
            if (!added) return Reply::SaveError;
        }
        // The rules are in force either way, but only a saved one outlives a crash; the next minute pass tries again.
        return firewall.configuration.SaveFilterConfiguration() ? Reply::Ok : Reply::SaveError;
    };
    return CollectList(request, message ? std::optional(message->list) : std::nullopt, add_all);
}

Answer SetFirewallMode(Firewall& firewall, RequestContext& request) {
    if (!request.body.empty()) return Reply::IncorrectData;
    if (request.IsRepeat()) return Reply::Ok;
    const bool resume = request.code == Request::EnableFirewall;
    if (!firewall.installer.SetFilterMode(resume ? FilterMode::Filtering : FilterMode::Suspended))
        return Reply::SaveError;
    firewall.services.log.WriteLogEvent({.id = resume ? LogId::FwResumed : LogId::FwSuspended,
                                         .manager = request.peer,
                                         .name = firewall.configuration.Get().strategy.name});
    // The mode is in force either way, but a restart would undo one that is not saved.
    if (!firewall.configuration.SaveFilterConfiguration()) return Reply::SaveError;
    request.MarkApplied();
    return Reply::Ok;
}

}  // namespace quorvane::agent
