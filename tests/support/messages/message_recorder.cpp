#include "tests/support/messages/message_recorder.h"

#include <utility>

#include <gtest/gtest.h>

namespace quorvane::test {

MessageRecorder::MessageRecorder()
    : replaced_(SetMessageSink([this](const MessageBox& message) { return Record(message); })) {}

MessageRecorder::~MessageRecorder() {
    SetMessageSink(std::move(replaced_));
}

void MessageRecorder::WillAnswer(Answer answer) {
    const std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

std::vector<std::string> MessageRecorder::Take() {
    std::vector<std::string> texts;
    for (MessageBox& message : TakeMessages()) texts.push_back(std::move(message.text));
    return texts;
}

std::vector<MessageBox> MessageRecorder::TakeMessages() {
    const std::lock_guard lock(mutex_);
    return std::exchange(shown_, {});
}

bool MessageRecorder::Empty() const {
    const std::lock_guard lock(mutex_);
    return shown_.empty();
}

Answer MessageRecorder::Record(const MessageBox& message) {
    const std::lock_guard lock(mutex_);
    shown_.push_back(message);
    if (message.buttons == MessageButtons::Ok) return Answer::Ok;
    if (answers_.empty()) {
        ADD_FAILURE() << "Unexpected question: " << message.text;
        return DecliningAnswer(message.buttons);
    }
    const Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace quorvane::test
