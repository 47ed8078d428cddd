#include "common/date_time.h"

#include <gmock/gmock.h>

namespace quorvane {
namespace {

TEST(DateTime, AddsDurations) {
    const struct {
        DateTime start;
        DateTime duration;
        DateTime sum;
        AddResult result = AddResult::Done;
    } cases[] = {
        {{2000, 2, 28, 23, 59, 59}, {.second = 1}, {2000, 2, 29}},
        {{1999, 2, 28, 23, 59, 59}, {.second = 1}, {1999, 3, 1}},
        {{1996, 12, 31}, {.day = 366}, {1998, 1, 1}},
        {{1997, 3, 15}, {.month = 21}, {1998, 12, 15}},
        {{1997, 3, 15}, {.month = 23}, {1999, 2, 15}},
        {{1989, 3, 15}, {.day = 1}, {1989, 3, 15}, AddResult::InvalidRecord},
        {{1997, 2, 30}, {.day = 1}, {1997, 2, 30}, AddResult::InvalidRecord},
        {{1997, 3, 15}, {.day = 65535, .hour = 1}, {1997, 3, 15, 1}, AddResult::Overflow},
    };
    for (auto [record, duration, sum, result] : cases) {
        EXPECT_EQ(AddDateTime(record, duration), result);
        EXPECT_EQ(record, sum);
    }
}

TEST(DateTime, ComparesAndSubtractsByItsOwnCalendar) {
    const DateTime february{1997, 2, 1, 12};
    const DateTime morning{1997, 2, 1, 8};
    const DateTime march{1997, 3, 1, 12};
    EXPECT_EQ(DateTimeDifference(february, march), 30 * 86400);
    EXPECT_TRUE(DateInRange(morning, february, march));
    EXPECT_FALSE(DateTimeInRange(morning, february, march));
    EXPECT_TRUE(TimeLessOrEqual(march, february));
    EXPECT_TRUE(DateEqual(morning, february));
    EXPECT_FALSE(DateEqual(morning, morning));
}

}  // namespace
}  // namespace quorvane
