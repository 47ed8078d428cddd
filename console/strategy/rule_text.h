#pragma once

#include <string>

#include "console/strategy/filter_rule.h"

// A rule in words, for the grid and for paper.
namespace quorvane::console {

enum class RuleColumn { Number, Source, Destination, Service, Time, Action, Comment };
inline constexpr int kRuleColumns = 7;

std::string_view GetColumnName(RuleColumn column);

// The word of each bit that is set, each followed by a blank: "Pass Alert Log ".
std::string GetActionText(uint16_t action);

// The cell of the rule at `index`; empty for a part that is not chosen.
std::string GetCellText(const ObjectStore& store, const FilterRule& rule, size_t index, RuleColumn column);

// "Error in rule 3. Service missing.", for the rule at `index`.
std::string RuleErrorText(size_t index, std::string_view fault);

}  // namespace quorvane::console
