#include "agent/log/event_log.h"

#include <fstream>

#include <gmock/gmock.h>

#include "tests/support/installed/install_directory.h"
#include "tests/support/manual_clock.h"

namespace quorvane::agent {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

class EventLogTest : public testing::Test {
protected:
    EventLogTest() { log.StartEventLog(); }

    // Events that are never taken for repeats, told apart by `manager`.
    void WriteNumbered(uint32_t first, uint32_t count) {
        for (uint32_t n = first; n < first + count; ++n) log.WriteLogEvent({.id = LogId::ManagerLogIn, .manager = n});
        log.FlushLog();
    }

    bool IsLogged(const LogRecord& record) {
        const uint32_t before = log.GetLogSizes().held;
        log.WriteLogEvent(record);
        log.FlushLog();
        return log.GetLogSizes().held > before;
    }

    void PatchHeader(std::streamoff offset, uint32_t value) {
        std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
        stream.seekp(offset) << AsText(ByteWriter().U32(value).View());
    }

    const std::filesystem::path file = test::MakeInstallDirectory() / "IN_QUORV.log";
    test::ManualClock clock;
    EventLog log{clock};
};

TEST_F(EventLogTest, TrafficEventsAreLoggedOnceInTwoMinutes) {
    const LogRecord frame{.id = LogId::FrameByAction, .source = 1, .source_port = 1030, .destination = 2, .action = 4};
    LogRecord other_port = frame;
    other_port.source_port = 1031;
    EXPECT_TRUE(IsLogged(frame));
    EXPECT_FALSE(IsLogged(other_port));
    EXPECT_TRUE(IsLogged({.id = LogId::FrameByAction, .source = 1, .destination = 3, .action = 4}));

    EXPECT_TRUE(IsLogged({.id = LogId::SessionStarted, .source_port = 1030}));
    EXPECT_TRUE(IsLogged({.id = LogId::SessionStarted, .source_port = 1031}));
    EXPECT_FALSE(IsLogged({.id = LogId::SessionStarted, .source_port = 1031}));

    EXPECT_TRUE(IsLogged({.id = LogId::AgentStarted}));
    EXPECT_TRUE(IsLogged({.id = LogId::AgentStarted}));
    EXPECT_FALSE(IsLogged({.id = LogId::None}));

    clock.Advance(119s);
    EXPECT_FALSE(IsLogged(frame));
    clock.Advance(1s);
    EXPECT_TRUE(IsLogged(frame));
}

TEST_F(EventLogTest, TheRingKeepsTheNewestAcrossARestart) {
    WriteNumbered(1, 2005);
    log.StopEventLog();
    log.StartEventLog();

    const LogExcerpt all = log.ReadOldest(5000).value();
    ASSERT_EQ(all.records.size(), 2000u);
    EXPECT_EQ(all.records.front().index, 5u);
    for (uint32_t i = 0; i < 2000; ++i) {
        ASSERT_EQ(all.records[i].manager, 6 + i);
        ASSERT_EQ(all.records[i].sequence, 6 + i);
    }
    EXPECT_EQ(std::filesystem::file_size(file), 256064u);
}

TEST_F(EventLogTest, RemovingAnExcerptSparesWhatWasWrittenOverItMeanwhile) {
    WriteNumbered(1, 2000);
    const LogExcerpt sent = log.ReadOldest(31).value();
    WriteNumbered(2001, 10);
    log.Remove(sent);
    EXPECT_EQ(log.ReadOldest(1)->records.at(0).manager, 32u);
    EXPECT_EQ(log.GetLogSizes().held, 1979u);
}

TEST_F(EventLogTest, AFileThatDoesNotFitItsHeaderIsPutRight) {
    const struct {
        const char* name;
        size_t places;
        std::streamoff field;
        uint32_t value;
        uint32_t capacity;
        uint32_t held;
    } cases[] = {
        {"shorter", 500, 24, 2000, 500, 3},
        {"longer", 3000, 24, 3000, 2000, 3},
        {"count beyond the capacity", 2000, 0, 2001, 2000, 0},
        {"oldest beyond the capacity", 2000, 4, 0xFFFFFFFF, 2000, 0},
        {"next beyond the capacity", 2000, 8, 2003, 2000, 0},
        {"no places and no capacity", 0, 24, 0, 2000, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        WriteNumbered(1, 3);
        log.StopEventLog();
        std::filesystem::resize_file(file, 64 + 128 * c.places);
        PatchHeader(c.field, c.value);
        log.StartEventLog();
        EXPECT_EQ(log.GetLogSizes().capacity, c.capacity);
        EXPECT_EQ(log.GetLogSizes().held, c.held);
    }
    EXPECT_FALSE(log.ReadOldest(3)) << "the records that the header promises are not there";
}

TEST_F(EventLogTest, WithoutAUsableFileEventsAreDropped) {
    log.StopEventLog();
    std::filesystem::resize_file(file, 10);
    EXPECT_TRUE(log.StartEventLog());
    WriteNumbered(1, 50);
    EXPECT_THAT(log.ReadOldest(31)->records, ElementsAre());
}

}  // namespace
}  // namespace quorvane::agent
