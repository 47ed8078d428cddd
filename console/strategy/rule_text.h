#pragma once

#include <string>

#include "console/strategy/filter_rule.h"

// A rule in words, for the grid and for paper.
namespace quorvane::console {

enum class RuleColumn { Number, Source, Destination, Service, Time, Action, Comment };
inline constexpr int kRuleColumns = 7;

std::string_view GetColumnName(RuleColumn column);

// The cell of the rule at `index`; empty for a part that is not chosen.
std::string GetCellText(const ObjectStore& store, const FilterRule& rule, size_t index, RuleColumn column);

// "Error in rule 3. Service missing.", for the rule at `index`.
std::string RuleErrorText(size_t index, std::string_view fault);

}  // namespace quorvane::console
