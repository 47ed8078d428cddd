#pragma once

#include <fmt/format.h>

#include "platform/gui/dialog.h"
#include "platform/gui/fields.h"

namespace quorvane::gui {

inline bool RefuseInteger(QWidget* field, uint32_t lowest, uint32_t highest) {
    return Refuse(field, fmt::format("Please enter an integer between {} and {}.", lowest, highest));
}

// Takes the field's number, or refuses it with the usual words for a number out of range.
template <typename Number>
bool ReadInteger(NumberField* field, uint32_t lowest, uint32_t highest, Number& number) {
    const std::optional<uint32_t> value = field->Value(lowest, highest);
    if (!value) return RefuseInteger(field, lowest, highest);
    number = static_cast<Number>(*value);
    return true;
}

}  // namespace quorvane::gui
