#include "agent/firewall/report_requests.h"

#include "protocol/counters_messages.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {
namespace {

bool IsFirstAsking(RequestContext& request) {
    if (request.IsRepeat()) return false;
    request.MarkApplied();
    return true;
}

// Sends the items that a query selects, a message at a time. No message mixes hosts.
class StatisticsReport {
public:
    StatisticsReport(RequestContext& request, const StatisticsQuery& query) : request_(request), message_{query} {}

    // False once the manager no longer gets the messages.
    bool ReportHost(const TrafficMonitor& monitor, uint32_t address) {
        const std::optional<HostEntry> today = monitor.Host(address);
        if (!today) return true;
        AddDay(*today, true);
        for (int day = 1; day <= HostHistory::kDays; ++day) {
            if (const std::optional<HostEntry> past = monitor.History().Read(address, day)) AddDay(*past, false);
        }
        Flush();
        return delivered_;
    }

    Answer Close() {
        message_.query.total = static_cast<uint16_t>(std::min<size_t>(total_, UINT16_MAX));
        message_.query.last = true;
        return {Reply::LastStatistics, EncodeStatisticsMessage(message_)};
    }

private:
    void AddDay(const HostEntry& entry, bool current) {
        const StatisticsQuery& query = message_.query;
        if (query.kind == StatisticsKind::DaySummaries) {
            if (DateInRange(entry.day.day, query.from, query.to)) Add(message_.days, entry.Summary());
            return;
        }
        // A connection that closed after one collection saw it open carries its final counts only in the next.
        for (const HostLink& link : entry.links) {
            const HostConnection& connection = link.connection;
            if ((current && !connection.closed) || DateTimeInRange(connection.first_seen, query.from, query.to) ||
                DateTimeInRange(connection.last_activity, query.from, query.to)) {
                Add(message_.connections, connection);
            }
        }
    }

    template <typename Item>
    void Add(std::vector<Item>& items, const Item& item) {
        items.push_back(item);
        ++total_;
        if (items.size() == Item::kPerMessage) Flush();
    }

    void Flush() {
        if (message_.days.empty() && message_.connections.empty()) return;
        delivered_ = delivered_ && request_.send(Reply::NotLastStatistics, EncodeStatisticsMessage(message_));
        message_.days.clear();
        message_.connections.clear();
    }

    RequestContext& request_;
    StatisticsMessage message_;
    size_t total_ = 0;
    bool delivered_ = true;
};

}  // namespace

Answer ClearStatistics(Firewall& firewall, RequestContext& request) {
    if (!request.body.empty()) return Reply::IncorrectData;
    if (request.IsRepeat()) return Reply::Ok;
    if (!firewall.driver.SetFwCounters({})) return Reply::DriverAbsent;
    request.MarkApplied();
    firewall.monitor.ClearSessions();
    firewall.services.log.WriteLogEvent({.id = LogId::FwCountersCleared, .manager = request.peer});
    return Reply::Ok;
}

Answer GetFwCounters(Firewall& firewall, RequestContext& request) {
    if (!request.body.empty()) return Reply::IncorrectData;
    const std::optional<FwCounters> counters = firewall.driver.GetFwCounters();
    if (!counters) return Reply::DriverAbsent;
    const FrameTotals totals = firewall.frames.Totals();
    const LogSizes log = firewall.services.log.GetLogSizes();
    const FirewallState state = firewall.configuration.Get();
    const FwCountersReply reply{.dropped = totals.dropped,
                                .rejected = totals.rejected,
                                .passed = totals.passed,
                                .log_capacity = log.capacity,
                                .log_records = log.held,
                                .driver = *counters,
                                .mode = state.mode,
                                .strategy = state.strategy,
                                .local_time = GetCurrentLocalTime(firewall.services.clock)};
    return {Reply::Ok, Encoded(EncodeFwCountersReply, reply)};
}

Answer GetStatistics(Firewall& firewall, RequestContext& request) {
    const std::optional<StatisticsMessage> message = DecodeStatisticsMessage(request.body);
    if (!message || request.body.size() != StatisticsQuery::kSize) return Reply::IncorrectData;
    StatisticsQuery query = message->query;
    query.total = 0;
    query.last = false;
    StatisticsReport report(request, query);
    if (!IsFirstAsking(request)) return report.Close();
    for (const uint32_t address : query.only_that_host ? std::vector{query.host} : firewall.monitor.HostAddresses()) {
        if (!report.ReportHost(firewall.monitor, address)) return Answer::AlreadySent();
    }
    return report.Close();
}

Answer GetActiveSessions(Firewall& firewall, RequestContext& request) {
    if (!request.body.empty()) return Reply::IncorrectData;
    const std::vector<Bytes> bodies =
        EncodeSessionsParts(IsFirstAsking(request) ? firewall.monitor.Sessions() : std::vector<SessionItem>());
    for (const Bytes& body : std::span(bodies).first(bodies.size() - 1)) {
        if (!request.send(Reply::NotLastSession, body)) return Answer::AlreadySent();
    }
    return {Reply::LastSession, bodies.back()};
}

Answer GetConnections(Firewall& firewall, RequestContext& request) {
    if (!request.body.empty()) return Reply::IncorrectData;
    const std::vector<ConnectionRecord> records =
        IsFirstAsking(request) ? firewall.monitor.Connections() : std::vector<ConnectionRecord>();
    uint32_t number = 1;
    for (std::span rest(records); !rest.empty(); ++number) {
        const std::span now = rest.first(std::min(rest.size(), ConnectionsPart::kMaxRecords));
        if (!request.send(Reply::NotLastConnections, EncodeConnectionsPart(number, now))) return Answer::AlreadySent();
        rest = rest.subspan(now.size());
    }
    return {Reply::LastConnections, EncodeConnectionsPart(number, {})};
}

}  // namespace quorvane::agent
