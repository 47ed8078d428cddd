#pragma once

#include <cstdint>

namespace quorvane {

// What a session asks for at log-in, and with it what it may do. A peer can name any 32-bit value.
enum class Role : uint32_t {
    None = 0,
    StatisticsReceiver = 1,
    AuthenticationClient = 2,
    CommanderPretender = 0x10000000,
    Observer = 0x20000000,
    Commander = 0x40000000,
    AlertReceiver = 0x70000000,  // no role of its own: any of the three above
    CommanderByDefault = 0x80000000,
    SocketTest = 0xFFFF0000,
    RemoteDiagnostics = 0xFFFFFFFF,
};

// Whether a session in the role `held` may do what takes the role `needed`. Everyone may do what takes Role::None.
constexpr bool RoleAllows(Role held, Role needed) {
    if (needed == Role::None) return true;
    // These values are names, not sets of bits: two of them have every manager bit set.
    if (held == Role::RemoteDiagnostics || held == Role::SocketTest || needed == Role::RemoteDiagnostics ||
        needed == Role::SocketTest || needed == Role::CommanderPretender) {
        return held == needed;
    }
    return (static_cast<uint32_t>(held) & static_cast<uint32_t>(needed)) != 0;
}

}  // namespace quorvane
