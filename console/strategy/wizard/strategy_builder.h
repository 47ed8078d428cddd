#pragma once

#include <optional>

#include "console/strategy/filter.h"
#include "console/strategy/wizard/wizard_answers.h"

// The answers have passed their checks. Each function is one change of the store: a failure, which has been reported,
// leaves nothing behind.
namespace quorvane::console {

// Stores the objects that the answers call for and the strategy's properties, and gives the strategy, not yet saved.
// The wizard's networks and hosts of the servers' names get the new addresses; existing services stay as they are.
std::optional<CFilter> BuildStrategy(ObjectStore& store, const WizardAnswers& answers);

// The same, with the strategy saved. Gives its id, or kNoObject.
ObjectId BuildAndSaveStrategy(ObjectStore& store, const WizardAnswers& answers);

}  // namespace quorvane::console
