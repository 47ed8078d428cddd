#pragma once

#include "console/shell/object_store.h"

namespace quorvane::console {

// Teaches the store about strategies, so that it never hands out an id that one of them still names. Call it before
// the first object is created.
void RegisterStrategyObjects(ObjectStore& store);

}  // namespace quorvane::console
