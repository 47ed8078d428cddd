// The collector against an agent that the test plays itself.

#include "console/logs/statistics/connections_collector.h"
#include "platform/socket.h"
#include "protocol/console_seal.h"
#include "protocol/frame_stream.h"
#include "protocol/session_bodies.h"
#include "tests/support/database/test_databases.h"
#include "tests/support/gui/fixture.h"

namespace quorvane::console {
namespace {

using Kind = CollectorEvent::Kind;
using testing::ElementsAre;

constexpr char kKey[] = "abcd1234";
constexpr Milliseconds kPatience{30000};
constexpr DateTime kStamps{1999, 12, 31, 23, 30};
constexpr DateTime kMuchLater{2000, 1, 5, 12, 0, 7};

Bytes Frame(Request code, Reply reply, Bytes body = {}, KeyText key = kKey) {
    const MessageHeader header{.sync_code = static_cast<uint16_t>(reply), .record_id = static_cast<uint16_t>(code)};
    return SealAgentFrame({header, std::move(body)}, key, 1).value();
}

Bytes Entries(Bytes body) {
    return Frame(Request::GetStatistics, Reply::NotLastStatistics, std::move(body));
}

Bytes Last() {
    return Frame(Request::GetStatistics, Reply::LastStatistics, EncodeStatisticsMessage({}));
}

Bytes OneHost() {
    return EncodeStatisticsMessage({.days = {{.host = 1}}});
}

class Collector : public testing::Test {
protected:
    void Start(DateTime stamps = kStamps, DateTime agent_time = kMuchLater, Milliseconds timeout = kPatience) {
        events_.clear();
        collector_.emplace(CollectorParams{*LocalEndpoint(listener_.Get()), kKey, stamps, agent_time, 60, timeout},
                           StatisticsWriter(db_, resolver_, "gateway", {.resolve_names = false}),
                           [this](const CollectorEvent& event) { events_.push_back(event); });
        WaitReadable(listener_.Get(), kPatience);
        socket_ = Accept(listener_.Get());
        EXPECT_EQ(DecodeLoginBody(Receive(Request::LogIn)), Role::StatisticsReceiver);
    }

    Bytes Receive(Request code) {
        Bytes frame;
        EXPECT_EQ(ReceiveFrame(socket_.Get(), frame, kMaxBodySize, kPatience), IoResult::Done);
        const Message request = UnsealMessage(frame, kKey).message;
        EXPECT_EQ(Request{request.header.record_id}, code);
        return request.body;
    }

    void Send(const std::vector<Bytes>& frames) {
        for (const Bytes& frame : frames) SendAll(socket_.Get(), frame, kPatience);
    }

    StatisticsQuery Answer(const std::vector<Bytes>& frames) {
        const StatisticsQuery query = DecodeStatisticsMessage(Receive(Request::GetStatistics)).value().query;
        Send(frames);
        return query;
    }

    void LetIn() { Send({Frame(Request::LogIn, Reply::Ok)}); }

    std::vector<Kind> Outcome() {
        EXPECT_TRUE(test::WaitFor([&] { return !collector_->IsBusy(); }));
        std::vector<Kind> kinds;
        for (const CollectorEvent& event : events_)
            if (event.kind != Kind::Progress) kinds.push_back(event.kind);
        return kinds;
    }

    int64_t Count(const std::string& table) {
        return db_.statistics.Run({"SELECT COUNT(*) FROM " + table}, OnError::Silent).Number();
    }

    test::TestDatabases databases_;
    ConsoleDatabases db_{DatabaseErrorSink()};
    NameResolver resolver_{[](uint32_t, const std::string&) {}};
    UniqueFd listener_ = ListenTcp({kLoopbackAddress});
    UniqueFd socket_;
    std::vector<CollectorEvent> events_;
    std::optional<ConnectionsCollector> collector_;
};

TEST_F(Collector, FetchesTheDayAndOnePeriodThatEndsNoLaterThanTheAgentsMinute) {
    const std::pair<DateTime, DateTime> agent_time_and_end[] = {{kMuchLater, {2000, 1, 1, 0, 30}},
                                                                {{1999, 12, 31, 23, 41, 59}, {1999, 12, 31, 23, 41}}};
    Bytes with_spare_bytes = OneHost();
    with_spare_bytes.resize(with_spare_bytes.size() + DaySummary::kSize - 1);
    StatisticsMessage full{.query = {.kind = StatisticsKind::Connections}};
    for (uint32_t host = 0; host < HostConnection::kPerMessage; ++host) full.connections.push_back({{host}});

    for (const auto& [agent_time, end] : agent_time_and_end) {
        Start(kStamps, agent_time);
        LetIn();
        EXPECT_EQ(Answer({Frame(Request::GetLogs, Reply::Ok), Entries({1, 2}), Entries(with_spare_bytes), Last()}),
                  (StatisticsQuery{{1999, 12, 31}, {1999, 12, 31}, StatisticsKind::DaySummaries}));
        EXPECT_EQ(Answer({Entries(EncodeStatisticsMessage(full)), Last()}),
                  (StatisticsQuery{kStamps, end, StatisticsKind::Connections}));
        Receive(Request::LogOut);
        socket_ = {};

        ASSERT_THAT(Outcome(), ElementsAre(Kind::Begun, Kind::Finished));
        EXPECT_EQ(events_.back().stamps, end);
        EXPECT_EQ(events_.end()[-2].frames, 5u);
        EXPECT_EQ(Count("hostinfo"), 1);
        EXPECT_EQ(Count("hostdet"), 51);
    }
}

TEST_F(Collector, FailsOnAnyReplyThatIsNeitherEntriesNorTheirEnd) {
    const Bytes replies[] = {
        Frame(Request::GetStatistics, Reply::PrivilegeTooLow),
        Frame(Request::GetStatistics, Reply::IncorrectData, OneHost()),
        Frame(Request::GetStatistics, Reply::DecryptionFailed, OneHost(), std::nullopt),
        Frame(Request::GetStatistics, Reply::NotLastStatistics, OneHost(), "otherkey"),
        Entries(Bytes(4019)),
    };
    for (const Bytes& reply : replies) {
        Start();
        LetIn();
        Answer({reply, Last(), Last()});
        EXPECT_THAT(Outcome(), ElementsAre(Kind::Begun, Kind::Failed));
        EXPECT_EQ(Count("hostinfo"), 0);
    }
}

TEST_F(Collector, FailsWhenAnEntryCannotBeStoredOrTheStampsAreNoDate) {
    db_.statistics.Run({"DROP TABLE hostinfo"}, OnError::Silent);
    Start();
    LetIn();
    Answer({Entries(OneHost()), Last(), Last()});
    EXPECT_THAT(Outcome(), ElementsAre(Kind::Begun, Kind::Failed));

    Start({1999, 2, 30});
    LetIn();
    Answer({Last(), Last()});
    EXPECT_THAT(Outcome(), ElementsAre(Kind::Begun, Kind::Failed));
}

TEST_F(Collector, EndsWithoutAWordWhenTurnedAwayOrStopped) {
    Start();
    Send({Frame(Request::LogIn, Reply::LackOfResources, EncodeSessionList({}))});
    EXPECT_THAT(Outcome(), ElementsAre());

    for (const bool logged_in : {false, true}) {
        Start(kStamps, kMuchLater, kForever);
        if (logged_in) {
            LetIn();
            Answer({});
        }
        collector_.reset();
        QCoreApplication::processEvents();
        EXPECT_THAT(events_, testing::IsEmpty());
    }
}

}  // namespace
}  // namespace quorvane::console
