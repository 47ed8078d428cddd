#include <cstdlib>

#include <QApplication>
#include <gmock/gmock.h>

#include "tests/support/scratch.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleMock(&argc, argv);
    const QApplication application(argc, argv);
    quorvane::test::IsolateEveryTest();
    return RUN_ALL_TESTS();
}
