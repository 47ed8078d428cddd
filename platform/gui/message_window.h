#pragma once

#include "platform/messages/message_box.h"

namespace quorvane::gui {

// The sink that shows real boxes, over the window in use. Another thread waits for the answer to a question, but
// not for a plain notice: the GUI thread may itself be waiting for that thread.
Answer ShowMessageWindow(const MessageBox& message);

}  // namespace quorvane::gui
