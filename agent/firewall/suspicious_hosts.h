#pragma once

#include <map>

#include "agent/firewall/sanctions.h"

namespace quorvane::agent {

// Counts the signs that a host is guessing passwords: refused log-ins, and telnet sessions that end at once.
class SuspiciousHosts {
public:
    static constexpr size_t kMaxHosts = 512;

    SuspiciousHosts(const FirewallSettings& settings, const Sanctions& sanctions, EventLog& log)
        : settings_(settings), sanctions_(sanctions), log_(log) {}

    // Whether a frame comes from the port of an FTP or telnet server.
    static bool FromLogInServer(const FrameInfo& frame);

    // Looks whether a passed frame, an answer to its client's connection, is the server's refusal of a password.
    void WatchLogIns(const FwEventRecord& record, uint32_t now);

    void CountInvalidPassword(uint32_t address, uint32_t now);
    void CountShortTelnetSession(uint32_t address, uint32_t now);

    // Forgets the counts whose window has passed.
    void AgeSuspiciousHosts(uint32_t now);

    size_t Count() const { return hosts_.size(); }

private:
    struct Tally {
        uint32_t count = 0;
        uint32_t since = 0;
    };
    struct Host {
        Tally passwords;
        Tally short_sessions;
    };

    Host* FindOrAddSuspicious(uint32_t address);
    static bool Reaches(Tally& tally, uint32_t limit, uint32_t now);

    const FirewallSettings& settings_;
    const Sanctions& sanctions_;
    EventLog& log_;
    std::map<uint32_t, Host> hosts_;
};

}  // namespace quorvane::agent
