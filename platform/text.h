#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// Case is that of the ASCII letters alone, so that names compare alike in every locale.
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// Without blanks, tabs and line ends at either end.
std::string_view Trim(std::string_view text);

// The pieces between separators, empty ones included.
std::vector<std::string_view> Split(std::string_view text, char separator);

// The system's words for an errno value.
std::string ErrorText(int error);

}  // namespace quorvane
