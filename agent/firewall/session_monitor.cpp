#include "agent/firewall/session_monitor.h"

#include "agent/firewall/frame_reports.h"

namespace quorvane::agent {
namespace {

Direction Opposite(Direction direction) {
    return direction == Direction::Outbound ? Direction::Inbound : Direction::Outbound;
}

bool HasTcpFlag(const FrameInfo& frame, uint8_t flags) {
    return frame.protocol == kProtocolTcp && (frame.tcp_flags & flags) != 0;
}

// A bare acknowledgement may belong to a conversation that has just ended.
bool CanBeginSession(const FrameInfo& frame) {
    return frame.protocol != kProtocolTcp || HasTcpFlag(frame, kTcpSyn | kTcpPsh);
}

bool IsCall(const FrameInfo& frame) {
    return HasTcpFlag(frame, kTcpSyn) && !HasTcpFlag(frame, kTcpAck);
}

bool IsInwards(Direction direction) {
    return direction != Direction::Outbound;
}

// A server sends its SYN-ACK and its resets also to a call made in a forged name; anything else only once the
// caller has really completed the handshake, which takes the server's sequence number.
bool IsAnswerOfConnected(const FrameInfo& frame) {
    return frame.protocol == kProtocolTcp && !HasTcpFlag(frame, kTcpSyn | kTcpRst);
}

uint32_t LastActivity(const SessionItem& item) {
    return std::max({item.start_time, item.sent.last_time, item.received.last_time});
}

uint32_t SecondsSince(uint32_t time, const Moment& now) {
    return now.seconds - std::min(time, now.seconds);
}

SessionItem Reversed(SessionItem item) {
    item.key = item.key.Reversed();
    std::swap(item.sent, item.received);
    return item;
}

}  // namespace

void SessionMonitor::SessionEvent(SessionMode mode, const FwEventRecord& record, const Moment& now) {
    if (!IsNotClassBroadcast(record.frame.destination)) return;
    Match match = Find(mode, record);
    if (match.session == nullptr && mode != SessionMode::Ended) match.session = Begin(record, now);
    if (match.session == nullptr || mode == SessionMode::RuleMade) return;
    if (mode == SessionMode::Frame) NoteAnswer(*match.session, record.frame);
    if (mode == SessionMode::Ended || HasTcpFlag(record.frame, kTcpFin | kTcpRst)) {
        End(*match.session, now);
    } else {
        CountFrame(match, record.frame.total_length, now);
    }
}

bool SessionMonitor::AnswersCall(const FwEventRecord& record) const {
    const auto call = sessions_.find(KeyOf(record.frame).Reversed());
    return call != sessions_.end() && call->second.called &&
           IsInwards(call->second.first_direction) != IsInwards(record.frame.direction);
}

void SessionMonitor::NoteAnswer(Session& session, const FrameInfo& frame) {
    const bool from_server =
        KeyOf(frame).Reversed() == session.item.key && IsInwards(frame.direction) != IsInwards(session.first_direction);
    if (session.answered || !session.called || !from_server || !IsAnswerOfConnected(frame)) return;
    session.answered = true;
    unanswered_.erase(session.number);
}

SessionMonitor::Match SessionMonitor::Find(SessionMode mode, const FwEventRecord& record) {
    const Direction direction = record.frame.direction;
    const SessionKey key = KeyOf(record.frame);
    Match match{.direction = direction};
    if (const auto same = sessions_.find(key); same != sessions_.end()) {
        match.session = &same->second;
    } else if (const auto reverse = sessions_.find(key.Reversed()); reverse != sessions_.end()) {
        match.session = &reverse->second;
        if (match.session->first_direction == direction) match.direction = Opposite(direction);
    }
    const auto tied = mode == SessionMode::Frame ? by_rule_.find(record.rule_id) : by_rule_.end();
    if (tied != by_rule_.end() && (match.session == nullptr || match.session->number <= tied->second->number)) {
        return {tied->second, direction};
    }
    return match;
}

SessionMonitor::Session* SessionMonitor::Begin(const FwEventRecord& record, const Moment& now) {
    if (!CanBeginSession(record.frame) || (sessions_.size() >= kMaxSessions && !MakeRoom(now))) return nullptr;
    const SessionKey key = KeyOf(record.frame);
    Session& session = sessions_[key];
    session = {.item = {.key = key, .start_time = now.seconds},
               .number = ++sessions_begun_,
               .first_direction = record.frame.direction,
               .called = IsCall(record.frame),
               .rule_id = record.rule_id,
               .action = record.action,
               .track = tracks_.OpenConnection(key, now.local)};
    if (session.rule_id != 0) by_rule_[session.rule_id] = &session;
    unanswered_.emplace(session.number, key);
    begun_.emplace(session.number, key);
    if (session.action & kActionLog) log_.WriteLogEvent(FrameEvent(LogId::SessionStarted, key, session.action));
    return &session;
}

bool SessionMonitor::MakeRoom(const Moment& now) {
    const bool forged = !unanswered_.empty();
    const std::map<uint64_t, SessionKey>& oldest_first = forged ? unanswered_ : begun_;
    if (oldest_first.empty()) return false;
    End(sessions_.at(oldest_first.begin()->second), now, forged);
    return true;
}

void SessionMonitor::CountFrame(const Match& match, uint32_t length, const Moment& now) {
    Session& session = *match.session;
    const bool sent = match.direction == Direction::Outbound;
    SessionTraffic& traffic = sent ? session.item.sent : session.item.received;
    traffic = {.bytes = traffic.bytes + length, .frames = traffic.frames + 1, .last_time = now.seconds};
    session.item.duration = SecondsSince(session.item.start_time, now);

    // One of its hosts may have become a monitored one since it began.
    if (session.track == nullptr) session.track = tracks_.OpenConnection(session.item.key, now.local);
    if (session.track == nullptr) return;
    tracks_.CountConnectionBytes(
        *session.track, sent ? ConnectionBytes{.sent = length} : ConnectionBytes{.received = length}, now.local);
}

bool SessionMonitor::IsTelnetCall(const Session& session) {
    return session.called && session.answered && session.item.key.destination_port == kTelnetPort;
}

void SessionMonitor::End(Session& session, const Moment& now, bool over) {
    const SessionKey key = session.item.key;
    if (session.track != nullptr) tracks_.CloseConnection(*session.track, now.local);
    if (over && (session.action & kActionLog)) {
        log_.WriteLogEvent(FrameEvent(LogId::SessionClosed, key, session.action));
    }
    const bool was_short = session.item.duration <= settings_.short_session_minutes * kSecondsPerMinute;
    // Only a call to a telnet server tells of its caller: a segment met in mid-stream may come from anyone.
    if (over && IsTelnetCall(session) && settings_.short_sessions.enabled && was_short) {
        log_.WriteLogEvent(FrameEvent(LogId::ShortSession, key, session.action));
        suspicious_.CountShortTelnetSession(key.source, now.seconds);
    }
    const auto tied = by_rule_.find(session.rule_id);
    if (tied != by_rule_.end() && tied->second == &session) by_rule_.erase(tied);
    unanswered_.erase(session.number);
    begun_.erase(session.number);
    sessions_.erase(key);
}

void SessionMonitor::EndIdleSessions(uint32_t idle_seconds, const Moment& now) {
    for (auto next = sessions_.begin(); next != sessions_.end();) {
        Session& session = next++->second;
        if (SecondsSince(LastActivity(session.item), now) >= idle_seconds) End(session, now);
    }
}

void SessionMonitor::ClearSessions(const Moment& now) {
    for (const auto& [key, session] : sessions_) {
        if (session.track != nullptr) tracks_.CloseConnection(*session.track, now.local);
    }
    by_rule_.clear();
    unanswered_.clear();
    begun_.clear();
    sessions_.clear();
}

std::vector<SessionItem> SessionMonitor::List(const MonitoredNetworks& networks, const Moment& now) const {
    std::vector<const Session*> newest_first;
    for (const auto& [key, session] : sessions_) newest_first.push_back(&session);
    std::ranges::sort(newest_first, std::greater(), &Session::number);

    std::vector<SessionItem> items;
    for (const Session* session : newest_first) {
        SessionItem item = session->item;
        item.duration = SecondsSince(item.start_time, now);
        if (networks.FindMonitoredNetwork(item.key.destination)) items.push_back(item);
        if (networks.FindMonitoredNetwork(item.key.source)) items.push_back(Reversed(item));
    }
    return items;
}

}  // namespace quorvane::agent
