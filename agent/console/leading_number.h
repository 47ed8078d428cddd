#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvane::agent {

constexpr int kDecimal = 10;
constexpr int kHexadecimal = 16;

// Takes the number with which `text` begins off it. Blanks may come first, and "0x" before a hexadecimal one.
inline std::optional<uint32_t> TakeLeadingNumber(std::string_view& text, int base) {
    std::string_view digits = text.substr(std::min(text.find_first_not_of(' '), text.size()));
    if (base == kHexadecimal && (digits.starts_with("0x") || digits.starts_with("0X"))) digits.remove_prefix(2);
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc()) return std::nullopt;
    text = digits.substr(static_cast<size_t>(end - digits.data()));
    return value;
}

}  // namespace quorvane::agent
