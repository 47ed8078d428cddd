#pragma once

#include <cstddef>

#include "platform/shared_library.h"

// What setup.so offers an installer. A multi-string is a row of texts, each with its NUL, ended by an empty one.

// The size of the buffer for a message; a longer message is cut.
constexpr size_t kSetupMessageSize = 256;

// 1, or 0 with a message.
QUORVANE_EXPORT int CmdInstallService(const char* program, char* message);

// 1 if the service is stopped and removed, otherwise 0. The message tells each step either way.
QUORVANE_EXPORT int CmdRemoveService(char* message);

// Finds the first entry of two multi-strings that contains `needle`, and gives what that entry has in its first
// pair of double quotes. 0, with the output untouched, when there is none.
QUORVANE_EXPORT int FindDependOnService(const char* needle, const char* first, const char* second, char* output,
                                        int output_size);

// Turns a list parted by semicolons into a multi-string, in place. Always 0.
QUORVANE_EXPORT int ReplaceDelimiter(char* buffer, int size);
