#pragma once

#include <type_traits>

#include "platform/bytes.h"

// An object's memory as it stands: for what the kernel or a process on the same machine reads, never for stored or
// sent records.
namespace quorvane {

template <typename T>
requires std::has_unique_object_representations_v<T> ByteView BytesOf(const T& object) {
    return {reinterpret_cast<const uint8_t*>(&object), sizeof object};
}

template <typename T>
requires std::has_unique_object_representations_v<T> MutableByteView WritableBytesOf(T& object) {
    return {reinterpret_cast<uint8_t*>(&object), sizeof object};
}

}  // namespace quorvane
