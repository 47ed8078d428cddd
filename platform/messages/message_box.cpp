#include "platform/messages/message_box.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include <fmt/format.h>

namespace quorvane {
namespace {

std::mutex sink_mutex;
MessageSink current_sink;

MessageSink CurrentSink() {
    const std::lock_guard lock(sink_mutex);
    return current_sink;
}

}  // namespace

MessageSink SetMessageSink(MessageSink sink) {
    const std::lock_guard lock(sink_mutex);
    return std::exchange(current_sink, std::move(sink));
}

Answer DecliningAnswer(MessageButtons buttons) {
    if (buttons == MessageButtons::Ok) return Answer::Ok;
    return buttons == MessageButtons::YesNo ? Answer::No : Answer::Cancel;
}

Answer ShowMessage(const MessageBox& message) {
    if (const MessageSink sink = CurrentSink()) return sink(message);
    fmt::print(stderr, "{}\n", message.text);
    return DecliningAnswer(message.buttons);
}

void ShowInformation(std::string text, std::string caption) {
    ShowMessage({.text = std::move(text), .icon = MessageIcon::Information, .caption = std::move(caption)});
}

void ShowWarning(std::string text, std::string caption) {
    ShowMessage({.text = std::move(text), .icon = MessageIcon::Warning, .caption = std::move(caption)});
}

void ShowError(std::string text, std::string caption) {
    ShowMessage({.text = std::move(text), .icon = MessageIcon::Stop, .caption = std::move(caption)});
}

bool AskYesNo(std::string text, std::string caption) {
    return ShowMessage({.text = std::move(text),
                        .icon = MessageIcon::Question,
                        .buttons = MessageButtons::YesNo,
                        .caption = std::move(caption)}) == Answer::Yes;
}

}  // namespace quorvane
