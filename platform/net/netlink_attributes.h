#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/bytes.h"

// A routing message of the kernel is a fixed head followed by a row of attributes, all in the machine's byte order.
namespace quorvane {

// The structure or number that `bytes` begin with; what they lack of it is zero.
template <typename T>
T Leading(ByteView bytes) {
    T value{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), sizeof value), reinterpret_cast<uint8_t*>(&value));
    return value;
}

void AppendBytes(Bytes& message, ByteView bytes);
void AppendAttribute(Bytes& row, uint16_t type, ByteView value);

// The items of a row in which each begins with its length as 16 bits, as attributes and next hops do.
std::vector<ByteView> SplitRow(ByteView row, size_t head_size);

// Empty when there is none.
ByteView AttributeValue(ByteView row, uint16_t type);

using AttributeTypes = std::initializer_list<uint16_t>;
Bytes OnlyAttributes(ByteView row, AttributeTypes types);
Bytes WithoutAttributes(ByteView row, AttributeTypes types);

}  // namespace quorvane
