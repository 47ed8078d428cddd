#pragma once

#include <gtest/gtest.h>

#include "tests/support/messages/message_recorder.h"
#include "tests/support/objects/stored_objects.h"

namespace quorvane::test {

// A test with a fresh, open store and no windows.
class StoreTest : public testing::Test {
protected:
    StoreTest() { Restart(); }

    // Forgets all but the file.
    void Restart() { EXPECT_EQ(store_.OpenObjectStore(), console::Result::Ok); }

    MessageRecorder messages_;
    console::ObjectStore store_;
};

}  // namespace quorvane::test
