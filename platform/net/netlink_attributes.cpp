#include "platform/net/netlink_attributes.h"

#include <linux/rtnetlink.h>

#include "platform/object_bytes.h"

namespace quorvane {
namespace {

uint16_t TypeOf(ByteView attribute) {
    return Leading<rtattr>(attribute).rta_type & NLA_TYPE_MASK;
}

Bytes Select(ByteView row, AttributeTypes types, bool listed) {
    Bytes selected;
    for (const ByteView attribute : SplitRow(row, sizeof(rtattr))) {
        if ((std::ranges::count(types, TypeOf(attribute)) != 0) == listed) AppendBytes(selected, attribute);
    }
    return selected;
}

}  // namespace

void AppendBytes(Bytes& message, ByteView bytes) {
    const size_t start = message.size();
    message.resize(start + RTA_ALIGN(bytes.size()));
    std::ranges::copy(bytes, MutableByteView(message).subspan(start).begin());
}

void AppendAttribute(Bytes& row, uint16_t type, ByteView value) {
    AppendBytes(row, BytesOf(rtattr{static_cast<uint16_t>(RTA_LENGTH(value.size())), type}));
    AppendBytes(row, value);
}

std::vector<ByteView> SplitRow(ByteView row, size_t head_size) {
    std::vector<ByteView> items;
    for (size_t length; (length = Leading<uint16_t>(row)) >= head_size && length <= row.size();) {
        items.push_back(row.first(length));
        row = row.subspan(std::min<size_t>(RTA_ALIGN(length), row.size()));
    }
    return items;
}

ByteView AttributeValue(ByteView row, uint16_t type) {
    const std::vector<ByteView> attributes = SplitRow(row, sizeof(rtattr));
    const auto found = std::ranges::find(attributes, type, TypeOf);
    return found != attributes.end() ? found->subspan(sizeof(rtattr)) : ByteView();
}

Bytes OnlyAttributes(ByteView row, AttributeTypes types) {
    return Select(row, types, true);
}

Bytes WithoutAttributes(ByteView row, AttributeTypes types) {
    return Select(row, types, false);
}

}  // namespace quorvane
