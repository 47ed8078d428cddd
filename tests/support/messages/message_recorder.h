#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/messages/message_box.h"

namespace quorvane::test {

// Takes the place of the message boxes for as long as it lives. A question without a scripted answer fails the test.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();

    // Answers are given in the order of these calls. Plain notices use none.
    void WillAnswer(Answer answer);

    // What was shown since the last of these two calls.
    std::vector<std::string> Take();
    std::vector<MessageBox> TakeMessages();
    bool Empty() const;

private:
    Answer Record(const MessageBox& message);

    mutable std::mutex mutex_;
    std::vector<MessageBox> shown_;
    std::deque<Answer> answers_;
    MessageSink replaced_;
};

}  // namespace quorvane::test
