#include <gmock/gmock.h>

#include "tests/support/scratch.h"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    quorvane::test::IsolateEveryTest();
    return RUN_ALL_TESTS();
}
