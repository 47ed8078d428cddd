#include "common/handles.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace quorvane {
namespace {

// Handle n is slot n - 1.
struct HandleTable {
    std::shared_ptr<HandleObject>* Slot(Handle handle) {
        return handle != kNoHandle && handle <= slots.size() ? &slots[handle - 1] : nullptr;
    }

    std::mutex mutex;
    std::vector<std::shared_ptr<HandleObject>> slots;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

}  // namespace

Handle AddHandle(std::shared_ptr<HandleObject> object) {
    HandleTable& table = Table();
    const std::lock_guard lock(table.mutex);
    auto slot = std::find(table.slots.begin(), table.slots.end(), nullptr);
    if (slot == table.slots.end()) slot = table.slots.emplace(slot);
    *slot = std::move(object);
    return static_cast<Handle>(slot - table.slots.begin() + 1);
}

std::shared_ptr<HandleObject> FindHandle(Handle handle) {
    const std::lock_guard lock(Table().mutex);
    const auto* slot = Table().Slot(handle);
    return slot != nullptr ? *slot : nullptr;
}

bool CloseHandleObject(Handle handle) {
    // Declared before the lock, so that it goes after it: closing a thread waits for that thread.
    std::shared_ptr<HandleObject> closed;
    const std::lock_guard lock(Table().mutex);
    if (auto* slot = Table().Slot(handle)) closed = std::move(*slot);
    return closed != nullptr;
}

void ScopedHandle::Close() {
    CloseHandleObject(std::exchange(handle_, kNoHandle));
}

}  // namespace quorvane
