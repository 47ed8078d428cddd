#pragma once

#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace quorvane::console {

// The "Comments" dialog of a rule or an assignment. Gives the new text, or nothing after Cancel.
std::optional<std::string> EditComment(std::string_view comment, size_t max_bytes, QWidget* parent);

}  // namespace quorvane::console
