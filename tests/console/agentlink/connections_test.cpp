#include <gmock/gmock.h>

#include "console/agentlink/connection_text.h"
#include "console/agentlink/connections_container.h"
#include "console/logs/database/console_databases.h"
#include "platform/address.h"
#include "protocol/ip.h"
#include "tests/support/database/test_databases.h"
#include "tests/support/manual_clock.h"

namespace quorvane::console {
namespace {

using namespace std::chrono_literals;

constexpr ObjectId kAgent = 3;
constexpr uint32_t kPc = Ipv4(192, 168, 1, 5);
constexpr uint32_t kServer = Ipv4(192, 0, 2, 10);

ConnectionRecord Record(uint16_t protocol, uint16_t port_a, uint16_t port_b, uint32_t sent = 0) {
    return {.ends = {.address_a = kPc,
                     .address_b = kServer,
                     .a_monitored = true,
                     .protocol = protocol,
                     .port_a = port_a,
                     .port_b = port_b},
            .bytes = {.sent = sent}};
}

class ConnectionsTest : public testing::Test {
protected:
    ConnectionsTest() { Reopen(); }

    void Reopen() { hosts_.emplace(kAgent, databases_.names, resolver_, clock_); }

    void Poll(std::vector<ConnectionRecord> records, uint16_t kilobits = 64) {
        const uint32_t closing = records.empty() ? 1 : 2;
        if (!records.empty()) hosts_->OnConnectionsReply({1, std::move(records)});
        hosts_->OnLastConnectionsReply({closing, {}}, kilobits);
    }

    const CConnectedHost& Pc() const { return *hosts_->FindHost(kPc); }

    test::TestDatabases sources_;
    ConsoleDatabases databases_{[](const odbc::Error& error) { ADD_FAILURE() << error.message; }};
    NameResolver resolver_{[](uint32_t, const std::string&) {}, [](uint32_t) { return std::nullopt; }};
    test::ManualClock clock_;
    std::optional<CRealTimeConnectionsContainer> hosts_;
};

TEST_F(ConnectionsTest, AConnectionIsFiledUnderEachMonitoredEnd) {
    ConnectionRecord record = Record(kProtocolTcp, 1030, 80);
    record.ends.a_monitored = false;
    record.ends.b_monitored = true;
    Poll({record});
    EXPECT_EQ(hosts_->FindHost(kPc), nullptr);
    EXPECT_EQ(hosts_->FindHost(kServer)->connections.at(0).record.ends.address_b, kPc);

    record.ends.a_monitored = true;
    Poll({record, record});
    EXPECT_EQ(hosts_->ActiveHostCount(), 2);
    EXPECT_EQ(hosts_->ConnectionCount(), 2);

    Poll({});
    EXPECT_EQ(hosts_->Hosts().size(), 2);
    EXPECT_EQ(hosts_->ConnectionCount(), 0);
}

TEST_F(ConnectionsTest, ServicesAreToldApartByTheirPortsAndCanBeHidden) {
    ConnectionRecord busy = Record(kProtocolTcp, 1040, 40000);
    busy.ends.port_b_shared = 1;
    ConnectionRecord busy_again = busy;
    busy_again.ends.port_a = 1041;
    Poll({Record(kProtocolTcp, 1030, 23), Record(kProtocolTcp, 1031, 21), Record(kProtocolIcmp, 1, 2),
          Record(kProtocolIcmp, 3, 4), Record(kProtocolUdp, 1032, 53), busy, busy_again});

    EXPECT_EQ(ServicesText(Pc(), {}), "telnet ftp ICMP domain TCP:40000 ");
    EXPECT_EQ(ServicesText(Pc(), {.show_icmp = false, .show_dns = false}), "telnet ftp TCP:40000 ");
    EXPECT_EQ(ElapsedText(90061), "25:01:01");
}

TEST_F(ConnectionsTest, AListThatNeverEndsIsCutShort) {
    ConnectionsPart part{.number = 2, .records = {Record(kProtocolTcp, 1030, 80)}};
    for (size_t n = 0; n <= CRealTimeConnectionsContainer::kMaxConnections; ++n) {
        ++part.records[0].ends.address_b;
        hosts_->OnConnectionsReply(part);
    }
    EXPECT_EQ(Pc().connections.size(), CRealTimeConnectionsContainer::kMaxConnections);
    EXPECT_THAT(ServicesText(Pc(), {}), testing::EndsWith("http ..."));

    Poll({Record(kProtocolTcp, 1030, 23)});
    Poll({Record(kProtocolTcp, 1030, 23, 500)});
    EXPECT_EQ(Pc().Sent(), 500);
}

TEST_F(ConnectionsTest, BandwidthIsTheShareOfTheLineSinceTheLastPoll) {
    const struct {
        Milliseconds elapsed;
        uint32_t moved;
        uint16_t kilobits;
        const char* shown;
    } polls[] = {
        {1s, 5000, 64, "0.0 %"},                                // nothing to compare with yet
        {1s, 8000, 64, "97.7 %"},   {1s, 20000, 64, "97.7 %"},  // beyond belief
        {0s, 100, 64, "97.7 %"},    {1s, 100, 0, "97.7 %"},
        {1s, 16000, 64, "100.0 %"}, {100s, 600'000'000, 65535, "71.5 %"},  // more than 32 bits of bits
    };
    uint32_t sent = 0;
    for (const auto& poll : polls) {
        clock_.Advance(poll.elapsed);
        Poll({Record(kProtocolTcp, 1030, 80, sent += poll.moved)}, poll.kilobits);
        EXPECT_EQ(PercentText(Pc().bandwidth), poll.shown) << poll.moved;
        EXPECT_EQ(PercentText(hosts_->Bandwidth()), poll.shown) << poll.moved;
    }
}

TEST_F(ConnectionsTest, HostsAndTheirNamesOutliveTheConsole) {
    databases_.names.InsertNetName(kServer, "www.example");
    ASSERT_TRUE(hosts_->NoteHost(kServer, ""));
    EXPECT_FALSE(hosts_->NoteHost(kServer, "again"));
    Poll({Record(kProtocolTcp, 1030, 80)});
    EXPECT_EQ(Pc().name, "192.168.1.5");
    hosts_->SetNames(kPc, {"", "it's-a-pc"});

    Reopen();
    EXPECT_EQ(Pc().name, "it's-a-pc");
    EXPECT_EQ(hosts_->FindHost(kServer)->name, "www.example");

    hosts_->RemoveHost(hosts_->Hosts().front().address);
    const uint32_t kept = hosts_->Hosts().front().address;
    EXPECT_EQ(hosts_->FindHost(kept)->address, kept);
    EXPECT_THAT(databases_.names.SelectHosts(kAgent), testing::ElementsAre(kept));
    hosts_->DeleteAllHosts();
    EXPECT_THAT(databases_.names.SelectHosts(kAgent), testing::IsEmpty());
}

}  // namespace
}  // namespace quorvane::console
