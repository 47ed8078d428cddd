#pragma once

#include "console/shell/object_store.h"

class QWidget;

namespace quorvane::console {

// Converts a store that an earlier version of the console wrote, showing the progress. Any other store is left alone.
void ConvertOlderStore(ObjectStore& store, QWidget* parent);

}  // namespace quorvane::console
