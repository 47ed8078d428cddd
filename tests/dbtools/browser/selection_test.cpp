#include "console/logs/database/console_databases.h"
#include "dbtools/browser/browser_presenter.h"
#include "dbtools/browser/listing.h"
#include "dbtools/browser/record_window.h"
#include "tests/support/database/sample_records.h"
#include "tests/support/database/test_databases.h"

namespace quorvane::dbtools {
namespace {

using console::CRecordTable;
using test::kIntruder;
using test::kRecordTime;
using test::TelnetAlert;
using test::TelnetLog;
using Ids = std::vector<console::RecordId>;

class Selection : public test::DatabaseTest {
protected:
    struct Case {
        CRecordFilter filter;
        Ids in_grid;
        std::optional<Ids> in_printout = {};  // where it differs
    };

    template <typename Record>
    void Expect(const std::vector<Case>& cases) {
        const CRecordTable<Record> table(db_.logs);
        for (int number = 0; const Case& each : cases) {
            Ids shown;
            Ids printed;
            for (const auto& row : table.SelectPage(each.filter.template MakeCondition<Record>(), {.limit = 99}))
                shown.push_back(row.id);
            for (const auto& row : table.SelectPage({}, {.limit = 99}))
                if (each.filter.Matches(row)) printed.push_back(row.id);
            EXPECT_EQ(shown, each.in_grid) << "case " << number;
            EXPECT_EQ(printed, each.in_printout.value_or(each.in_grid)) << "case " << number;
            ++number;
        }
    }

    template <typename Record>
    std::vector<std::string> Printed() {
        std::vector<std::string> lines;
        for (Listing<Record> listing(db_.logs, {}); !listing.AtEnd();) {
            for (const ListingLine& line : listing.Step()) {
                lines.emplace_back();
                for (const Labelled& item : line) lines.back() += item.label + item.value;
            }
        }
        return lines;
    }

    test::InUtc zone_;
    console::ConsoleDatabases db_{[](const odbc::Error& error) { ADD_FAILURE() << error.message; }};
    console::CAlertsTable alerts_{db_.logs};
    console::CLogsTable logs_{db_.logs};
};
QUORVANE_ON_BOTH_ENGINES(Selection);

TEST_P(Selection, FiltersSelectTheSameForGridAndPrintoutExceptForMasks) {
    AlertRecord other = TelnetAlert(AlertId::Spoofing, kActionPass | kActionAlert);
    other.source = Ipv4(192, 168, 1, 6);
    other.destination = Ipv4(10, 0, 0, 2);
    other.protocol = kProtocolUdp;
    other.destination_port = 50000;
    other.time += 100;
    alerts_.Insert(test::kLongAgentName, TelnetAlert());
    alerts_.Insert("o'hara", other);
    alerts_.Insert("third", TelnetAlert(AlertId::SynAttack, 0));
    Expect<AlertRecord>({
        {{}, {1, 2, 3}},
        {{.agents = {test::kLongAgentName, "o'hara"}}, {1, 2}},
        {{.kinds = kActionReject | kActionIgnore}, {1}},
        {{.kinds = 0}, {3}},
        {{.from = {kRecordTime + 100, true}}, {2}},
        {{.from = {kRecordTime + 100, false}, .through = {kRecordTime, true}}, {1, 3}},
        {{.source = kIntruder}, {1, 3}},
        {{.source = Ipv4(192, 168, 0, 0)}, {}, Ids{1, 2, 3}},
        {{.destination = Ipv4(0, 0, 0, 2)}, {}, Ids{2}},
        {{.protocol = kProtocolUdp}, {2}},
        {{.port = 50000}, {2}},
        {{.agents = {"third", "o'hara"}, .protocol = kProtocolTcp, .port = 1045}, {3}},
    });

    for (const LogId id : {LogId::AlertSent, LogId::SessionClosed, LogId::ManagerLogIn, LogId::UserLoggedOff})
        logs_.Insert("gate", TelnetLog(id));
    Expect<LogRecord>({
        {{}, {1, 2, 3, 4}},
        {{.kinds = 0}, {1, 2, 3, 4}},
        {{.kinds = kAlertLogs | kPlainLogs}, {1, 2}},
        {{.kinds = kManagerLogs, .port = 23}, {3}},
        {{.source = test::kManager}, {}, Ids{3}},
        {{.destination = test::kTarget}, {1, 2, 3, 4}, Ids{1, 2}},
    });
}

TEST_P(Selection, TheWindowHoldsTheRightRowsWhereverItMoves) {
    // Every third ID is selected, so that a place is not an ID.
    for (int id = 1; id <= 900; ++id) alerts_.Insert(id % 3 == 0 ? "chosen" : "other", TelnetAlert());
    const BrowserPresenter presenter(db_.names);
    RecordWindow<AlertRecord> window(alerts_, presenter);
    window.Fill(CRecordFilter{.agents = {"chosen"}}.MakeCondition<AlertRecord>());
    alerts_.Insert("chosen", TelnetAlert());
    ASSERT_EQ(window.Count(), 300);

    struct Move {
        int64_t top, bottom, first, rows;
    };
    const Move moves[] = {{260, 280, 250, 50}, {249, 269, 240, 50}, {150, 170, 150, 50},
                          {181, 201, 160, 50}, {95, 115, 90, 50},   {3, 23, 0, 50},
                          {120, 140, 100, 50}, {285, 305, 250, 50}, {100, 179, 100, 89}};
    for (const Move& move : moves) {
        window.Reach(move.top, move.bottom);
        EXPECT_EQ(window.First(), move.first);
        EXPECT_EQ(std::ssize(window.Rows()), move.rows);
        for (int64_t number = window.First() + 1; const console::GridRow& row : window.Rows()) {
            ASSERT_EQ(row.number, number);
            ASSERT_EQ(row.id, 3 * number++);
        }
    }
}

TEST_P(Selection, EntriesPrintWhatTheirKindHas) {
    db_.names.InsertNetName(test::kTarget, "mail");
    db_.names.InsertServiceName(23, "telnet");
    for (const AlertId id : {AlertId::Spoofing, AlertId::UserAuthenticated, AlertId::TrafficLimitExceeded})
        alerts_.Insert("gate", TelnetAlert(id));
    alerts_.Delete(1);
    const std::string head = " Sat Jan  2 17:05:09 1999 Agent:gate Message:";
    const std::string source = "     Source address     :192.168.1.5 Port:1045: Protocol:TCP";
    EXPECT_THAT(Printed<AlertRecord>(),
                testing::ElementsAre("   1" + head + "User anna has been authenticated. Action:Reject", source,
                                     "     Destination address:10.0.0.1 (mail ) Port:23:telnet Protocol:TCP",
                                     "   2" + head + "Data transfer limitations have been exceeded. Action:Reject",
                                     source, "     Destination address:N/A port:N/A Protocol:N/A "));

    logs_.Insert("gate", TelnetLog(LogId::ManagerLogIn));
    logs_.Insert("gate", TelnetLog(LogId::AlertSent, AlertId::TooManyShortSessions));
    EXPECT_THAT(Printed<LogRecord>(),
                testing::ElementsAre("   1" + head + "Manager has logged in Action:N/A",
                                     "     Source address     :10.0.0.9 Port:N/A Protocol:N/A",
                                     "     Destination address:N/A Port:N/A Protocol:N/A",
                                     "   2" + head + "Excessive number of short TCP sessions. Action:Reject", source,
                                     "     Destination address:N/A Port:N/A Protocol:TCP"));
}

}  // namespace
}  // namespace quorvane::dbtools
