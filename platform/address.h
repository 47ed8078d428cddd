#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Inside the programs an IPv4 address is a number in host order: 10.0.0.1 is 0x0A000001.
namespace quorvane {

constexpr uint32_t Ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return uint32_t{a} << 24 | uint32_t{b} << 16 | uint32_t{c} << 8 | d;
}

constexpr uint32_t kAnyAddress = 0;
constexpr uint32_t kLoopbackAddress = Ipv4(127, 0, 0, 1);

struct Endpoint {
    uint32_t address = kAnyAddress;
    uint16_t port = 0;

    auto operator<=>(const Endpoint&) const = default;
};

// Dotted decimal.
std::string hostadtoa(uint32_t address);

// Exactly four decimal numbers.
std::optional<uint32_t> ParseAddress(std::string_view text);

// Also the short, octal and hexadecimal forms: "10.5" is 10.0.0.5.
std::optional<uint32_t> ParseLenientAddress(std::string_view text);

// The first IPv4 address of a host name. It may block for seconds.
std::optional<uint32_t> ResolveHost(std::string_view name);

}  // namespace quorvane
