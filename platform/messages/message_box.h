#pragma once

#include <functional>
#include <string>

// The one way to tell or ask the user something. It needs no widget, so logic can use it, from any thread.
namespace quorvane {

enum class MessageIcon { None, Information, Question, Warning, Stop };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

struct MessageBox {
    std::string text;  // Latin-1, as is the caption
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    std::string caption;            // empty: the program's name
    bool default_declines = false;  // Enter gives No or Cancel
};

using MessageSink = std::function<Answer(const MessageBox&)>;

// Returns the sink it replaces. Without a sink, messages go to the standard error and questions are declined.
MessageSink SetMessageSink(MessageSink sink);

// The answer that closing the box gives.
Answer DecliningAnswer(MessageButtons buttons);

Answer ShowMessage(const MessageBox& message);
void ShowInformation(std::string text, std::string caption = {});
void ShowWarning(std::string text, std::string caption = {});
void ShowError(std::string text, std::string caption = {});
bool AskYesNo(std::string text, std::string caption = {});

}  // namespace quorvane
