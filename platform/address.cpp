#include "platform/address.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <fmt/format.h>

namespace quorvane {

std::string hostadtoa(uint32_t address) {
    return fmt::format("{}.{}.{}.{}", address >> 24, address >> 16 & 0xFF, address >> 8 & 0xFF, address & 0xFF);
}

std::optional<uint32_t> ParseAddress(std::string_view text) {
    in_addr parsed{};
    if (inet_pton(AF_INET, std::string(text).c_str(), &parsed) != 1) return std::nullopt;
    return ntohl(parsed.s_addr);
}

std::optional<uint32_t> ParseLenientAddress(std::string_view text) {
    in_addr parsed{};
    if (inet_aton(std::string(text).c_str(), &parsed) == 0) return std::nullopt;
    return ntohl(parsed.s_addr);
}

std::optional<uint32_t> ResolveHost(std::string_view name) {
    const addrinfo wanted{.ai_family = AF_INET, .ai_socktype = SOCK_STREAM};
    addrinfo* found = nullptr;
    if (getaddrinfo(std::string(name).c_str(), nullptr, &wanted, &found) != 0) return std::nullopt;
    const uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return address;
}

}  // namespace quorvane
