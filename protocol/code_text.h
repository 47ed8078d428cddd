#pragma once

#include <cstddef>
#include <string_view>

namespace quorvane {

// One row of a table that gives codes their texts.
template <typename Code>
struct CodeText {
    Code code;
    std::string_view text;
};

template <typename Code, size_t N>
constexpr std::string_view TextOf(const CodeText<Code> (&table)[N], Code code, std::string_view otherwise) {
    for (const auto& row : table) {
        if (row.code == code) return row.text;
    }
    return otherwise;
}

}  // namespace quorvane
