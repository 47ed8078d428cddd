#pragma once

#include <map>
#include <unordered_map>
#include <vector>

#include "agent/firewall/statistics/calendar.h"
#include "agent/firewall/statistics/connection_tracks.h"
#include "agent/firewall/suspicious_hosts.h"

namespace quorvane::agent {

enum class SessionMode { RuleMade, Frame, Ended };

// The conversations that pass the firewall, as far as the driver's events tell of them.
class SessionMonitor {
public:
    // It bounds the memory that a flood can take. When it is reached, the oldest session that its server has not
    // answered makes room, for calls in forged names are never answered; without one, the oldest of all, unreported,
    // for a guesser's own answered connections would otherwise leave its log-ins unfollowed.
    static constexpr size_t kMaxSessions = 32'767;

    SessionMonitor(const FirewallSettings& settings, ConnectionTracks& tracks, SuspiciousHosts& suspicious,
                   EventLog& log)
        : settings_(settings), tracks_(tracks), suspicious_(suspicious), log_(log) {}

    void SessionEvent(SessionMode mode, const FwEventRecord& record, const Moment& now);

    // Whether a frame from a server's port answers a connection that its client opened to that port, coming the
    // other way. Only such a frame can refuse the client's log-in: anyone can send a refusal text.
    bool AnswersCall(const FwEventRecord& record) const;
    void EndIdleSessions(uint32_t idle_seconds, const Moment& now);

    // Without reports: nothing has happened to the sessions themselves.
    void ClearSessions(const Moment& now);

    // After the driver's table was emptied, its ids name other rules.
    void ForgetRuleIds() { by_rule_.clear(); }

    // Newest first, once for each end that is a monitored host.
    std::vector<SessionItem> List(const MonitoredNetworks& networks, const Moment& now) const;

private:
    struct Session {
        SessionItem item;
        uint64_t number = 0;
        Direction first_direction{};
        bool called = false;    // opened by its client's SYN
        bool answered = false;  // its server has answered a connected client
        uint16_t rule_id = 0;
        uint16_t action = 0;
        ConnectionTrack* track = nullptr;
    };
    struct Match {
        Session* session = nullptr;
        Direction direction{};  // in which the frame is counted
    };

    Match Find(SessionMode mode, const FwEventRecord& record);
    Session* Begin(const FwEventRecord& record, const Moment& now);
    void CountFrame(const Match& match, uint32_t length, const Moment& now);
    // `over`: the conversation has ended, and is reported; else only its following.
    void End(Session& session, const Moment& now, bool over = true);
    static bool IsTelnetCall(const Session& session);
    void NoteAnswer(Session& session, const FrameInfo& frame);
    bool MakeRoom(const Moment& now);

    const FirewallSettings& settings_;
    ConnectionTracks& tracks_;
    SuspiciousHosts& suspicious_;
    EventLog& log_;

    std::map<SessionKey, Session> sessions_;
    std::map<uint64_t, SessionKey> unanswered_;       // by number, the oldest first
    std::map<uint64_t, SessionKey> begun_;            // every one, by number, the oldest first
    std::unordered_map<uint16_t, Session*> by_rule_;  // an FTP data connection counts towards its control session
    uint64_t sessions_begun_ = 0;
};

}  // namespace quorvane::agent
