#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/printf.h>

#include "common/trace.h"

// What the facilities' debug traces and their filters have in common.
namespace quorvane::agent {

// One line of a command's output.
template <typename... Arguments>
void ShowLine(const char* format, const Arguments&... arguments) {
    PrintDebug(kRemoteCategory, fmt::sprintf(format, arguments...));
}

constexpr int kDecimal = 10;
constexpr int kHexadecimal = 16;

// Takes the number with which `text` begins off it. Blanks may come first, and "0x" before a hexadecimal one.
inline std::optional<uint32_t> TakeLeadingNumber(std::string_view& text, int base) {
    std::string_view digits = text.substr(std::min(text.find_first_not_of(' '), text.size()));
    if (base == kHexadecimal && (digits.starts_with("0x") || digits.starts_with("0X"))) digits.remove_prefix(2);
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc{}) return std::nullopt;
    text = digits.substr(static_cast<size_t>(end - digits.data()));
    return value;
}

// Takes `lead` and N numbers of one byte each, with dots between them, off the front of a command's arguments.
template <size_t N>
std::optional<std::array<uint8_t, N>> TakeDottedBytes(std::string_view& text, char lead, int base) {
    std::array<uint8_t, N> numbers{};
    for (uint8_t& number : numbers) {
        if (!text.starts_with(lead)) return std::nullopt;
        text.remove_prefix(1);
        const std::optional<uint32_t> value = TakeLeadingNumber(text, base);
        if (!value || *value > UINT8_MAX) return std::nullopt;
        number = static_cast<uint8_t>(*value);
        lead = '.';
    }
    return numbers;
}

// The flags of a debug filter: ":1.ff.0".
template <size_t N>
std::optional<std::array<uint8_t, N>> TakeFilterFlags(std::string_view& text) {
    return TakeDottedBytes<N>(text, ':', kHexadecimal);
}

// An address in a width that lets the lines of a trace be read as columns.
inline std::string PaddedAddress(uint32_t address) {
    return fmt::sprintf("%3d.%03d.%03d.%03d", address >> 24, uint8_t(address >> 16), uint8_t(address >> 8),
                        uint8_t(address));
}

constexpr const char* kDebugFilterHelpHeading = "    To set the DebugPrintFilter use the follow format:";

}  // namespace quorvane::agent
