#pragma once

#include "console/strategy/filter.h"

class QWidget;

namespace quorvane::console {

// Asks for a printer, and prints the rules as the editor shows them, then the network objects that they use. A strategy
// without rules prints nothing.
void PrintStrategy(const CFilter& strategy, QWidget* parent);

}  // namespace quorvane::console
